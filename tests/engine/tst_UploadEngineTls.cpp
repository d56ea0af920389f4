#include "EngineRig.h"

#include "engine/Data.h"
#include "support/TestCertificates.h"
#include "support/TinyProxy.h"

#include <QSslSocket>
#include <QTest>

namespace
{

constexpr int Wait = 30000;

const QString TlsErrorStatus = QStringLiteral("Ошибка защищённого соединения");

// The page request of GETCOOKIES and GOTOLINK on a TLS connection: its Referer carries the https scheme.
QByteArray tlsGetRequest(const QByteArray& path)
{
    return "GET " + path
        + " HTTP/1.0\r\n"
          "Accept: */*\r\n"
          "Referer: https://%HOST%\r\n"
          "Accept-Language: ru\r\n"
          "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
          "Host: %HOST%\r\n"
          "Connection: Close\r\n"
          "\r\n";
}

} // namespace

class tst_UploadEngineTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sequences_data();
    void sequences();
    void certificateThatDoesNotVerify_data();
    void certificateThatDoesNotVerify();
    void tunnelThroughTinyproxy_data();
    void tunnelThroughTinyproxy();
    void proxyRefusesTheTunnel_data();
    void proxyRefusesTheTunnel();

private:
    TestCertificates m_certificates;
};

void tst_UploadEngineTls::initTestCase()
{
    if (TestCertificates::program().isEmpty())
        QSKIP("openssl is not installed (Debian package openssl); the TLS connections are not tested");
    QVERIFY2(m_certificates.make(), qPrintable(m_certificates.errorText()));
}

// The test CA is trusted the way a user trusts a self-hosted server's own CA.
void tst_UploadEngineTls::init()
{
    qputenv("SSL_CERT_FILE", m_certificates.caFile().toLocal8Bit());
}

void tst_UploadEngineTls::cleanup()
{
    qunsetenv("SSL_CERT_FILE");
}

void tst_UploadEngineTls::sequences_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("preview");

    const QByteArray plain = "SEND:post.txt\r\nLINK:href=\"*\"\r\nTHLINK:src=\"*\"\r\nEND:\r\n";
    const QList<QByteArray> post { EngineRig::PostRequest };
    QTest::newRow("https: relative link gets the https prefix, a complete preview link is kept")
        << true << "SERVER:https://%HOST%\r\n" + plain
        << QList<QByteArray> { EngineRig::ok("<a href=\"i/1.png\"><img src=\"https://cdn.example/t/1.png\"></a>") }
        << post << QStringLiteral("https://%HOST%/i/1.png") << QStringLiteral("https://cdn.example/t/1.png");
    QTest::newRow("https: link with the host, preview link already http://")
        << true << "SERVER:https://%HOST%/\r\n" + plain
        << QList<QByteArray> { EngineRig::ok(
               "<a href=\"%HOST%/i/2.png\"><img src=\"http://cdn.example/t/2.png\"></a>") }
        << post << QStringLiteral("https://%HOST%/i/2.png") << QStringLiteral("http://cdn.example/t/2.png");
    QTest::newRow("http:// is the plain connection")
        << false << "SERVER:http://%HOST%\r\n" + plain
        << QList<QByteArray> { EngineRig::ok("<a href=\"i/3.png\"><img src=\"https://cdn.example/t/3.png\"></a>") }
        << post << QStringLiteral("http://%HOST%/i/3.png") << QStringLiteral("https://cdn.example/t/3.png");
    QTest::newRow("https: two stages, CONNECT keeps the scheme, GOTOLINK refers to the https site")
        << true
        << QByteArray("SERVER:https://%HOST%\r\nSEND:post.txt\r\nSEARCHLINK:goto=\"https://*\"\r\nCONNECT:\r\n"
                      "GOTOLINK:/result\r\nLINK:href=\"https://*\"\r\nTHLINK:src=\"*\"\r\nEND:\r\n")
        << QList<QByteArray> { EngineRig::ok("<a goto=\"https://%HOST%/result\">"),
               EngineRig::ok("<a href=\"https://%HOST%/i/9.png\">") }
        << QList<QByteArray> { EngineRig::PostRequest, tlsGetRequest("/result") }
        << QStringLiteral("https://%HOST%/i/9.png") << QStringLiteral("https://%HOST%/error");
    QTest::newRow("https: GETCOOKIES refers to the https site, the upload carries the cookie")
        << true << "SERVER:https://%HOST%\r\nGETCOOKIES:/login?a=1\r\nCONNECT:\r\n" + plain
        << QList<QByteArray> { ScriptedHttpServer::httpReply("200 OK", "<html></html>",
                                   "Set-Cookie: uid=42; expires=Thu, 01-Jan-2037 00:00:00 GMT; path=/\r\n"),
               EngineRig::ok("<a href=\"i/4.png\"><img src=\"t/4.png\"></a>") }
        << QList<QByteArray> { tlsGetRequest("/login?a=1"),
               QByteArray(EngineRig::PostRequest).replace("Cookie: \r\n", "Cookie: uid=42\r\n") }
        << QStringLiteral("https://%HOST%/i/4.png") << QStringLiteral("https://%HOST%/t/4.png");
}

// The sequences over TLS: the server gets exactly the bytes a plain server gets, except the https Referer of
// the page requests, the progress counts the request's own bytes, and the links take the server's scheme.
void tst_UploadEngineTls::sequences()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, script);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(QString, link);
    QFETCH(QString, preview);

    EngineRig rig;
    if (tls)
        QVERIFY(rig.server.startTls(m_certificates.serverConfiguration(TestCertificates::Server::Valid)));
    else
        QVERIFY(rig.serverStarted());
    rig.writeProfile(script);
    rig.writeData(QStringLiteral("post.txt"), EngineRig::PostTemplate);
    for (const QByteArray& reply : replies)
        rig.server.enqueue(ScriptedHttpServer::reply(rig.expand(reply)));

    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isScriptOpen(), Wait);
    QVERIFY2(rig.finished == QList<bool> { true }, qPrintable(rig.statuses.join(QLatin1Char('|'))));
    QVERIFY(rig.isIdle());
    QCOMPARE(rig.engine->isServerTls(), tls);
    // Plain http uses no TLS machinery at all.
    QVERIFY(rig.engine->findChild<QTcpSocket*>(QStringLiteral("WS")));
    QCOMPARE(rig.engine->findChild<QSslSocket*>() != nullptr, tls);
    QCOMPARE(rig.engine->ServerHost(), QString::fromLatin1(rig.host()));
    QCOMPARE(rig.engine->ImageLink(), rig.expandText(link));
    QCOMPARE(rig.engine->PreviewLink(), rig.expandText(preview));

    QList<QByteArray> expected;
    for (const QByteArray& request : requests)
        expected << rig.expand(request);
    QCOMPARE(rig.server.requests(), expected);
    QCOMPARE(rig.statuses.first(), rig.expandText(QStringLiteral("Соединение с %HOST%...")));
    QCOMPARE(rig.statuses.count(QStringLiteral("connected")), replies.size());
    // The progress counts from the upload's own request on.
    qsizetype post = 0;
    while (!expected.at(post).startsWith("POST"))
        ++post;
    const qint64 requestLength = expected.at(post).size();
    QCOMPARE(rig.engine->session().RequestLength, requestLength);
    const QString sent = QStringLiteral("Загрузка изображения на сервер: 0 Кб из 0 Кб передано");
    QVERIFY(rig.statuses.contains(sent));
    qint64 sentFromPost = 0;
    for (qsizetype i = post; i < expected.size(); ++i)
        sentFromPost += expected.at(i).size();
    QCOMPARE(rig.engine->session().BytesSent, sentFromPost);
}

void tst_UploadEngineTls::certificateThatDoesNotVerify_data()
{
    QTest::addColumn<TestCertificates::Server>("server");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QString>("reason");

    QTest::newRow("issued by a CA nobody trusts")
        << TestCertificates::Server::Untrusted << true << QStringLiteral("issuer certificate");
    QTest::newRow("expired") << TestCertificates::Server::Expired << true << QStringLiteral("expired");
    QTest::newRow("for another host name")
        << TestCertificates::Server::WrongHost << true << QStringLiteral("host name");
    QTest::newRow("SSL_CERT_FILE unset: the test CA is not trusted")
        << TestCertificates::Server::Valid << false << QStringLiteral("issuer certificate");
}

// Never silently: the TLS status and a box that names the host and the reason, nothing sent, nothing for
// the journal.
void tst_UploadEngineTls::certificateThatDoesNotVerify()
{
    QFETCH(TestCertificates::Server, server);
    QFETCH(bool, trustTestCa);
    QFETCH(QString, reason);

    if (!trustTestCa)
        qunsetenv("SSL_CERT_FILE");
    EngineRig rig;
    QVERIFY(rig.server.startTls(m_certificates.serverConfiguration(server)));
    rig.writeProfile("SERVER:https://%HOST%\r\nSEND:post.txt\r\nLINK:href=\"*\"\r\nEND:\r\n");
    rig.writeData(QStringLiteral("post.txt"), EngineRig::PostTemplate);

    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isScriptOpen(), Wait);
    QVERIFY(rig.isIdle());
    QCOMPARE(rig.engine->statusText(), TlsErrorStatus);
    QVERIFY(rig.finished.isEmpty());
    QCOMPARE(rig.messages.size(), 1);
    const EngineRig::Message& message = rig.messages.first();
    QCOMPARE(message.record.title, TlsErrorStatus);
    QVERIFY(message.timersStopped);
    QVERIFY2(message.record.text.contains(QString::fromLatin1(rig.host())), qPrintable(message.record.text));
    QVERIFY2(message.record.text.contains(reason, Qt::CaseInsensitive), qPrintable(message.record.text));
    QCOMPARE(rig.server.connectionCount(), 0);
}

void tst_UploadEngineTls::tunnelThroughTinyproxy_data()
{
    QTest::addColumn<bool>("auth");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("status");

    QTest::newRow("right credentials") << true << QStringLiteral("secret") << QString();
    QTest::newRow("no credentials: 407") << false << QString()
                                         << QStringLiteral("Необходима авторизация на прокси-сервере");
    // tinyproxy refuses a wrong password with "401 Unauthorized".
    QTest::newRow("wrong password") << true << QStringLiteral("wrong")
                                    << QStringLiteral("Прокси-сервер не открыл туннель: HTTP/1.0 401 Unauthorized");
}

// An https profile through a real proxy: a CONNECT tunnel with the proxy's credentials, TLS with the origin
// inside it, and a request in origin form that carries nothing meant for the proxy.
void tst_UploadEngineTls::tunnelThroughTinyproxy()
{
    QFETCH(bool, auth);
    QFETCH(QString, password);
    QFETCH(QString, status);

    if (TinyProxy::program().isEmpty())
        QSKIP("tinyproxy is not installed (Debian package tinyproxy); the tunnel through a real proxy is not tested");
    TinyProxy proxy;
    QVERIFY2(proxy.start(QStringLiteral("pictoferry"), QStringLiteral("secret")), qPrintable(proxy.errorText()));

    EngineRig rig;
    QVERIFY(rig.server.startTls(m_certificates.serverConfiguration(TestCertificates::Server::Valid)));
    rig.useProxy(proxy.port(), auth, password);
    rig.writeProfile("SERVER:https://%HOST%\r\nSEND:post.txt\r\nLINK:href=\"*\"\r\nEND:\r\n");
    rig.writeData(QStringLiteral("post.txt"), EngineRig::PostTemplate);
    rig.server.enqueue(ScriptedHttpServer::reply(EngineRig::ok("<a href=\"i/1.png\">")));

    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isScriptOpen(), Wait);
    QVERIFY(rig.isIdle());
    QVERIFY2(proxy.log().contains("CONNECT"), proxy.log().constData());
    if (!status.isEmpty()) {
        QCOMPARE(rig.engine->statusText(), status);
        QVERIFY(rig.finished.isEmpty());
        QCOMPARE(rig.server.connectionCount(), 0);
        return;
    }
    QVERIFY2(rig.finished == QList<bool> { true }, qPrintable(rig.statuses.join(QLatin1Char('|'))));
    QCOMPARE(rig.engine->ImageLink(), rig.expandText(QStringLiteral("https://%HOST%/i/1.png")));
    QCOMPARE(rig.server.requests(), QList<QByteArray> { rig.expand(EngineRig::PostRequest) });
}

void tst_UploadEngineTls::proxyRefusesTheTunnel_data()
{
    QTest::addColumn<bool>("auth");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("status");

    QTest::newRow("403 to a request with credentials")
        << true << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
        << QByteArray("CONNECT img.example:8443 HTTP/1.1\r\nHost: img.example:8443\r\n"
                      "Proxy-Authorization: Basic cGljdG9mZXJyeTpzZWNyZXQ=\r\n\r\n")
        << QStringLiteral("Прокси-сервер не открыл туннель: HTTP/1.1 403 Forbidden");
    QTest::newRow("407 to a request without credentials")
        << false << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")
        << QByteArray("CONNECT img.example:8443 HTTP/1.1\r\nHost: img.example:8443\r\n\r\n")
        << QStringLiteral("Необходима авторизация на прокси-сервере");
    QTest::newRow("closed without an answer")
        << false << QByteArray() << QByteArray("CONNECT img.example:8443 HTTP/1.1\r\nHost: img.example:8443\r\n\r\n")
        << QStringLiteral("Прокси-сервер закрыл соединение, не открыв туннель");
}

// The scripted server stands in for the proxy: the exact CONNECT request, and the endings of a refusal.
void tst_UploadEngineTls::proxyRefusesTheTunnel()
{
    QFETCH(bool, auth);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, request);
    QFETCH(QString, status);

    EngineRig rig;
    QVERIFY(rig.serverStarted());
    rig.useProxy(rig.server.port(), auth, QStringLiteral("secret"));
    rig.writeProfile("SERVER:https://img.example:8443\r\nSEND:post.txt\r\nLINK:href=\"*\"\r\nEND:\r\n");
    rig.writeData(QStringLiteral("post.txt"), EngineRig::PostTemplate);
    rig.server.enqueue(answer.isEmpty() ? ScriptedHttpServer::closeWithoutReply() : ScriptedHttpServer::reply(answer));

    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.engine->isScriptOpen(), Wait);
    QVERIFY(rig.isIdle());
    QCOMPARE(rig.server.requests(), QList<QByteArray> { request });
    QCOMPARE(rig.engine->statusText(), status);
    QVERIFY(rig.finished.isEmpty());
    QCOMPARE(
        rig.statuses.first(), QStringLiteral("Соединение с img.example:8443(127.0.0.1:%1...").arg(rig.server.port()));
}

QTEST_GUILESS_MAIN(tst_UploadEngineTls)
#include "tst_UploadEngineTls.moc"
