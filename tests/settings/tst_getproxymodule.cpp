#include "settings/GetProxyModule.h"
#include "settings/OptionsModule.h"

#include <QtTest>

// The desktop's proxy as the environment gives it.
class TestGetProxyModule final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fromEnvironment_data();
    void fromEnvironment();
    void unknownSelector();
};

void TestGetProxyModule::init()
{
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
}

void TestGetProxyModule::cleanup()
{
    init();
}

void TestGetProxyModule::fromEnvironment_data()
{
    // A null QByteArray leaves the variable unset.
    QTest::addColumn<QByteArray>("lower");
    QTest::addColumn<QByteArray>("upper");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");

    const QByteArray unset;
    QTest::newRow("host and port") << QByteArray("proxy.example:3128") << unset << "1"
                                   << "proxy.example"
                                   << "3128";
    QTest::newRow("scheme") << QByteArray("http://proxy.example:3128") << unset << "1"
                            << "proxy.example"
                            << "3128";
    QTest::newRow("scheme and trailing slash") << QByteArray("http://proxy.example:3128/") << unset << "1"
                                               << "proxy.example"
                                               << "3128";
    // Not an HTTP proxy: the proxy stays off.
    QTest::newRow("socks scheme") << QByteArray("socks5h://10.0.0.1:1080") << unset << "0"
                                  << ""
                                  << "";
    QTest::newRow("https scheme") << QByteArray("https://proxy.example:443") << unset << "0"
                                  << ""
                                  << "";
    QTest::newRow("upper-case http scheme") << QByteArray("HTTP://proxy.example:3128") << unset << "1"
                                            << "proxy.example"
                                            << "3128";
    QTest::newRow("credentials") << QByteArray("http://user:secret@proxy.example:8080/") << unset << "1"
                                 << "proxy.example"
                                 << "8080";
    QTest::newRow("at sign in the password") << QByteArray("http://user:p@ss@proxy.example:8080") << unset << "1"
                                             << "proxy.example"
                                             << "8080";
    QTest::newRow("credentials without scheme") << QByteArray("user@proxy.example:8080") << unset << "1"
                                                << "proxy.example"
                                                << "8080";
    QTest::newRow("path") << QByteArray("proxy.example:3128/some/path?x=1") << unset << "1"
                          << "proxy.example"
                          << "3128";
    QTest::newRow("blanks around") << QByteArray("  proxy.example:3128 ") << unset << "1"
                                   << "proxy.example"
                                   << "3128";
    QTest::newRow("no port means 80") << QByteArray("http://proxy.example/") << unset << "1"
                                      << "proxy.example"
                                      << "80";
    QTest::newRow("IPv6 with port") << QByteArray("http://[::1]:3128/") << unset << "1"
                                    << "::1"
                                    << "3128";
    QTest::newRow("IPv6 without port") << QByteArray("[fe80::1]") << unset << "1"
                                       << "fe80::1"
                                       << "80";
    QTest::newRow("IPv6 without brackets") << QByteArray("::1:3128") << unset << "0"
                                           << ""
                                           << "";
    QTest::newRow("two ports") << QByteArray("proxy.example:80:90") << unset << "0"
                               << ""
                               << "";
    QTest::newRow("empty port") << QByteArray("proxy.example:") << unset << "0"
                                << ""
                                << "";
    QTest::newRow("port out of range") << QByteArray("proxy.example:70000") << unset << "0"
                                       << ""
                                       << "";
    QTest::newRow("no host") << QByteArray("http://:3128") << unset << "0"
                             << ""
                             << "";
    QTest::newRow("unset") << unset << unset << "0"
                           << ""
                           << "";
    QTest::newRow("empty") << QByteArray("") << unset << "0"
                           << ""
                           << "";
    QTest::newRow("blanks only") << QByteArray("   ") << unset << "0"
                                 << ""
                                 << "";
    QTest::newRow("upper case only") << unset << QByteArray("http://upper.example:81") << "1"
                                     << "upper.example"
                                     << "81";
    QTest::newRow("lower case first") << QByteArray("lower.example:82") << QByteArray("upper.example:81") << "1"
                                      << "lower.example"
                                      << "82";
    QTest::newRow("empty lower case falls back") << QByteArray("") << QByteArray("upper.example:81") << "1"
                                                 << "upper.example"
                                                 << "81";
}

void TestGetProxyModule::fromEnvironment()
{
    QFETCH(QByteArray, lower);
    QFETCH(QByteArray, upper);
    QFETCH(QString, enabled);
    QFETCH(QString, host);
    QFETCH(QString, port);

    if (!lower.isNull())
        qputenv("http_proxy", lower);
    if (!upper.isNull())
        qputenv("HTTP_PROXY", upper);

    QCOMPARE(GetProxyModule::GetIEProxy(1), enabled);
    QCOMPARE(GetProxyModule::GetIEProxy(2), host);
    QCOMPARE(GetProxyModule::GetIEProxy(3), port);

    Settings settings;
    settings.UseProxy = enabled != QLatin1String("1");
    settings.ProxyHost = QStringLiteral("previous");
    settings.ProxyPort = QStringLiteral("previous");
    GetProxyModule::SetProxyAsIE(settings);
    QCOMPARE(settings.UseProxy, enabled == QLatin1String("1"));
    QCOMPARE(settings.ProxyHost, host);
    QCOMPARE(settings.ProxyPort, port);
}

void TestGetProxyModule::unknownSelector()
{
    qputenv("http_proxy", "proxy.example:3128");
    QCOMPARE(GetProxyModule::GetIEProxy(0), QString());
    QCOMPARE(GetProxyModule::GetIEProxy(4), QString());
}

QTEST_GUILESS_MAIN(TestGetProxyModule)
#include "tst_getproxymodule.moc"
