#include "GetProxyModule.h"

#include "Ini.h"
#include "OptionsModule.h"
#include "SystemProxy.h"

#include <QRegularExpression>

namespace
{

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
    return GetIEProxy(selector, SystemProxy(SystemProxy::DesktopSources()).ProxyText());
}

QString GetIEProxy(qint16 selector, const QString& proxy)
{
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
    SetProxyAsIE(settings, SystemProxy(SystemProxy::DesktopSources()).ProxyText());
}

void SetProxyAsIE(Settings& settings, const QString& proxy)
{
    settings.UseProxy = IniText::NumericPrefix(GetIEProxy(1, proxy)) == 1.0;
    settings.ProxyHost = GetIEProxy(2, proxy);
    settings.ProxyPort = GetIEProxy(3, proxy);
}

} // namespace GetProxyModule
