#include "GetProxyModule.h"

#include "Ini.h"
#include "OptionsModule.h"

#include <QRegularExpression>

namespace
{

// The proxy address the desktop hands to programs: http_proxy, or HTTP_PROXY when that is unset or empty.
QString environmentProxy()
{
    QString value = qEnvironmentVariable("http_proxy").trimmed();
    if (value.isEmpty())
        value = qEnvironmentVariable("HTTP_PROXY").trimmed();
    return value;
}

// "scheme://user:pass@host:port/path" reduced to "host:port".
QString hostAndPort(QString address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QRegularExpressionMatch match = scheme.match(address);
    if (match.hasMatch())
        address.remove(0, match.capturedLength());

    // The authority ends where a path, a query or a fragment begins.
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address[i];
        if (c == u'/' || c == u'?' || c == u'#') {
            address.truncate(i);
            break;
        }
    }

    const qsizetype at = address.lastIndexOf(u'@');
    if (at >= 0)
        address.remove(0, at + 1);
    return address;
}

} // namespace

namespace GetProxyModule
{

QString GetIEProxy(qint16 selector)
{
    const QString proxy = environmentProxy();
    switch (selector) {
    case 1:
        return proxy.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    case 2:
    case 3: {
        const QString address = hostAndPort(proxy);
        const qsizetype colon = address.indexOf(u':');
        if (colon < 0)
            return {};
        return selector == 2 ? address.left(colon) : address.mid(colon + 1);
    }
    default:
        return {};
    }
}

void SetProxyAsIE(Settings& settings)
{
    settings.UseProxy = IniText::NumericPrefix(GetIEProxy(1)) == 1.0;
    settings.ProxyHost = GetIEProxy(2);
    settings.ProxyPort = GetIEProxy(3);
}

} // namespace GetProxyModule
