#pragma once
// A database file as "Connect" leaves it: the program only opens a stored
// path at start-up, it never creates one there.

#include <QString>
#include <QUuid>

#include "platform/database/tdm.h"

namespace kalvex::testing {

inline bool createSampleDatabase(const QString& path) {
    TDM tdm(QStringLiteral("sample-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const bool ok = tdm.open(path);
    tdm.close();
    return ok;
}

}  // namespace kalvex::testing
