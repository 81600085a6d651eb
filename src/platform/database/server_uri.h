#pragma once
// A database on a shop server, named by a connection text of the form
// "postgresql://user@host:port/dbname" (or "postgres://..."). Anything else is
// a database file path. The password never appears in the text: libpq takes
// it from ~/.pgpass (or PGPASSFILE) or PGPASSWORD, or the user types it for
// the session.

#include <QString>
#include <optional>

namespace kalvex {

struct ServerUri {
    QString user;
    QString host;        // empty: libpq's default (the local socket)
    int port = -1;       // -1: libpq's default
    QString database;
    QString sslMode;     // empty: libpq's default
};

// The text starts with "postgresql://" or "postgres://" (blanks around ignored).
bool isServerUri(const QString& text);

// Nothing, with `error` set, when the text is no usable server address: a
// scheme other than postgresql, no database name, a password in the text, or
// parameters other than "sslmode" and "host" (a socket folder).
std::optional<ServerUri> parseServerUri(const QString& text, QString* error = nullptr);

}  // namespace kalvex
