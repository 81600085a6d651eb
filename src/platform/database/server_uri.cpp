#include "platform/database/server_uri.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace kalvex {
namespace {

bool failWith(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool isServerUri(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ServerUri> parseServerUri(const QString& text, QString* error) {
    // The comma operator sets error and then returns nullopt.
    if (!isServerUri(text)) return failWith(error, QStringLiteral("not a postgresql:// address")), std::nullopt;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return failWith(error, QStringLiteral("bad server address: ") + url.errorString()), std::nullopt;
    // A password kept in the connection text would end up in the options
    // file and the registry in clear.
    if (!url.password().isEmpty())
        return failWith(error, QStringLiteral("the password does not belong in the address; "
                                              "put it in ~/.pgpass or type it when asked")),
               std::nullopt;
    ServerUri uri;
    uri.user = url.userName();
    uri.host = url.host();
    // Gives -1 when the address has no port.
    uri.port = url.port(-1);
    uri.database = url.path();
    // Example: path "/shop" gives "shop"; "/a/b" keeps a slash and "/" leaves nothing, so both are
    // rejected.
    if (uri.database.startsWith(QLatin1Char('/'))) uri.database.remove(0, 1);
    if (uri.database.isEmpty() || uri.database.contains(QLatin1Char('/')))
        return failWith(error, QStringLiteral("the address names no database: postgresql://user@host:port/dbname")),
               std::nullopt;
    const QUrlQuery query(url);
    static const QStringList sslModes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // An sslmode outside the list, a host not starting with '/', or a host when the address
        // already gave one falls through to the error; a repeated sslmode overwrites the earlier
        // one.
        if (key == QLatin1String("sslmode") && sslModes.contains(value)) {
            uri.sslMode = value;
        } else if (key == QLatin1String("host") && value.startsWith(QLatin1Char('/')) && uri.host.isEmpty()) {
            uri.host = value;  // folder of the server's Unix socket
        } else {
            return failWith(error, QStringLiteral("unknown parameter in the address: ") + key + QLatin1Char('=') + value),
                   std::nullopt;
        }
    }
    return uri;
}

}  // namespace kalvex
