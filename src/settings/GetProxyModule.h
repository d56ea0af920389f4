#pragma once

#include <QString>

struct Settings;

// The desktop's proxy, as SystemProxy finds it (the http_proxy environment variable, GNOME, KDE).
namespace GetProxyModule
{

// An HTTP proxy's host and port; both empty when the address names none.
struct ProxyAddress {
    QString host;
    QString port;
};

// Reads a proxy address as the desktop writes it ("http://user:pass@host:port/", "host:port",
// "[::1]:3128", ...): the scheme must be http or absent, credentials and path are dropped, a missing
// port is 80, an IPv6 address loses its brackets. Any other scheme (socks5, https), an empty host or a
// port outside 1..65535 names no HTTP proxy.
ProxyAddress HostAndPort(QString address);

// Selector 1: "1" when an HTTP proxy is set, else "0"; 2: its host; 3: its port. Empty for 2 and 3
// when none is set.
QString GetIEProxy(qint16 selector);
// The same for a proxy text in the form of the http_proxy variable (SystemProxy::ProxyText()).
QString GetIEProxy(qint16 selector, const QString& proxy);

// Takes the desktop's proxy into UseProxy, ProxyHost and ProxyPort.
void SetProxyAsIE(Settings& settings);
void SetProxyAsIE(Settings& settings, const QString& proxy);

} // namespace GetProxyModule
