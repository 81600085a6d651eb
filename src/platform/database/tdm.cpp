/*
 * Implements the data module over one named Qt SQLite connection. open() builds a missing file
 * from the schema and the sample rows, then checks that every table has the fields the program
 * reads. Reads sort in the program by compareMaterialNames, not in SQL, so every picker uses one
 * order. Writes of several rows run in a transaction that commits whole or rolls back at the first
 * failed statement. Stock writes pass through beforePost, so a stored QM never exceeds Q.
 */
#include "platform/database/tdm.h"

#include "core/job/catalogue_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>

#include "platform/database/sample_data.h"

namespace kalvex {
namespace {

// A table that must exist and the fields it must have, matched without regard to letter case.
struct TableSpec {
    const char* name;
    QStringList fields;
};

// The fields the program reads; further columns of a table are ignored.
const std::vector<TableSpec>& requiredTables() {
    static const std::vector<TableSpec> tables = {
        {"rxOM", {"Num", "Mat", "KW", "Image"}},
        {"rxT", {"NameE"}},
        {"rxN", {"NameN"}},
        {"rxMat", {"Num", "X", "Y", "Q", "QM", "N"}},
    };
    return tables;
}

// Field order matters: KW is field 2 of rxOM; X, Y, Q are fields 1 to 3 of rxMat.
const char* const kSchema[] = {
    "CREATE TABLE rxOM (Num INTEGER PRIMARY KEY AUTOINCREMENT, Mat VARCHAR(50) NOT NULL DEFAULT '', "
    "KW DOUBLE, Image BLOB)",
    "CREATE INDEX Mat ON rxOM (Mat)",
    "CREATE TABLE rxT (NameE VARCHAR(50))",
    "CREATE INDEX NameE ON rxT (NameE)",
    "CREATE TABLE rxN (NameN VARCHAR(50))",
    "CREATE INDEX NameN ON rxN (NameN)",
    "CREATE TABLE rxMat (Num INTEGER, X DOUBLE, Y DOUBLE, Q INTEGER, QM INTEGER, N VARCHAR(50))",
};

struct NameTableSpec {
    const char* table;
    const char* field;
};

// Any value other than Tapes selects the notes table.
NameTableSpec spec(NameTable table) {
    return table == NameTable::Tapes ? NameTableSpec{"rxT", "NameE"} : NameTableSpec{"rxN", "NameN"};
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// Returns false, so a bool method can `return notOpen(error)`. Methods that return an optional use
// the comma operator to discard it and yield nullopt.
bool notOpen(QString* error) {
    setError(error, QStringLiteral("database is not open"));
    return false;
}

// Same pattern as notOpen, with the failed query's own error text.
bool fail(QString* error, const QSqlQuery& q) {
    setError(error, q.lastError().text());
    return false;
}

// Ends a transaction: committed, or rolled back with the reason in `error`.
bool commitOrRollBack(QSqlDatabase& db, QString* error) {
    if (db.commit()) return true;
    setError(error, db.lastError().text());
    // Rolling back after a failed commit leaves the connection outside any transaction, ready for
    // the next one.
    db.rollback();
    return false;
}

QVariant optionalValue(const std::optional<double>& v) {
    // A null QVariant of the right type binds SQL NULL for an empty optional, instead of 0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QVariant optionalValue(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// A NULL field gives an empty optional. So does a value that does not convert, such as text, so it
// never passes for 0.
std::optional<double> toOptionalDouble(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<int> toOptionalInt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

// Name order as a catalogue index gives it: letter case does not count.
// The pickers' order, shared with the batch tool: material indexes must agree.
bool nameLess(const QString& a, const QString& b) {
    // Both names go through std::string into compareMaterialNames, the comparison the batch tool
    // uses too.
    return compareMaterialNames(a.toStdString(), b.toStdString()) < 0;
}

// Runs inside the caller's transaction and stops at the first failed statement with its error.
// Sample materials keep their own Num values, and each picture is stored as BMP bytes.
bool execAll(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    for (const char* statement : kSchema)
        if (!q.exec(QString::fromLatin1(statement))) return fail(error, q);
    for (const SampleMaterial& m : sampleMaterials()) {
        q.prepare(QStringLiteral("INSERT INTO rxOM (Num, Mat, KW, Image) VALUES (?, ?, ?, ?)"));
        q.addBindValue(m.Num);
        q.addBindValue(QString::fromUtf8(m.Mat));
        q.addBindValue(m.KW);
        q.addBindValue(toBmpBytes(texturePicture(m.texture)));
        if (!q.exec()) return fail(error, q);
    }
    for (const QString& tape : sampleTapes()) {
        q.prepare(QStringLiteral("INSERT INTO rxT (NameE) VALUES (?)"));
        q.addBindValue(tape);
        if (!q.exec()) return fail(error, q);
    }
    for (const QString& note : sampleNotes()) {
        q.prepare(QStringLiteral("INSERT INTO rxN (NameN) VALUES (?)"));
        q.addBindValue(note);
        if (!q.exec()) return fail(error, q);
    }
    return true;
}

// Builds the new file under a temporary name beside it and renames it into
// place, so an interrupted creation never leaves a half-made database at
// `path` for the next start to trip over.
bool createDatabaseFile(const QString& path, QString* error) {
    // A unique name beside the target, e.g. "Kalvex3.db.<32 hex digits>.tmp", so two programs
    // creating at once never share a temporary file.
    const QString temp = path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) +
                         QStringLiteral(".tmp");
    // A connection name of its own, so building the file never touches the module's connection or
    // another creation.
    const QString connection = QStringLiteral("kalvex-create-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The handle lives in this block so it is destroyed before removeDatabase; Qt warns if a
        // connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temp);
        if (!db.open()) {
            setError(error, db.lastError().text());
        } else {
            // A failed transaction start or execAll rolls back; a failed commit also leaves ok
            // false.
            ok = db.transaction() && execAll(db, error);
            ok = ok ? db.commit() : (db.rollback(), false);
            // The driver's text is used only when execAll has not already given a reason.
            if (!ok && error && error->isEmpty()) *error = db.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // QFile::rename does not replace an existing file, so it fails when another program created
    // the database first.
    if (ok && !QFile::rename(temp, path)) {
        // Someone else made the file meanwhile: theirs wins, it is opened next.
        ok = QFileInfo::exists(path);
        if (!ok) setError(error, QStringLiteral("cannot create ") + path);
    }
    // Runs in every case: after a successful rename the temporary file is gone already. The
    // journal is what SQLite may leave beside it.
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    return ok;
}

}  // namespace

QString defaultDatabasePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QString::fromLatin1(kDefaultDatabaseFileName));
}

QString resolveDatabasePath(const QString& path, const QString& baseFolder) {
    const QString trimmed = path.trimmed();
    // Empty text, no base folder, or an absolute path is returned trimmed as is. Otherwise, e.g.
    // "data/../k.db" with base "/opt/kx" gives "/opt/kx/k.db".
    if (trimmed.isEmpty() || baseFolder.isEmpty() || !QFileInfo(trimmed).isRelative()) return trimmed;
    return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(trimmed));
}

TDM::TDM(QString connectionName) : connectionName_(std::move(connectionName)) {}

// Closing here removes the connection from Qt's registry, so a later TDM may use the same name.
TDM::~TDM() {
    close();
}

QSqlDatabase TDM::database() const {
    // false: the connection is returned as it is, without trying to open it.
    return QSqlDatabase::database(connectionName_, false);
}

bool TDM::isOpen() const {
    // The name is checked first, so no unknown connection is looked up.
    return QSqlDatabase::contains(connectionName_) && database().isOpen();
}

void TDM::close() {
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        // The handle is destroyed before removeDatabase, for the same reason as in
        // createDatabaseFile.
        QSqlDatabase db = database();
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    path_.clear();
}

bool TDM::open(const QString& rawPath, QString* error) {
    // Any earlier connection is closed first, so a failed open leaves the module closed.
    close();
    const QString path = rawPath.trimmed();
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no database path"));
        return false;
    }
    const QFileInfo info(path);
    // A folder or other non-file at the path is refused before SQLite sees it.
    if (info.exists() && !info.isFile()) {
        setError(error, QStringLiteral("not a file: ") + path);
        return false;
    }
    // Only a missing file is created; an existing one is opened as it is.
    if (!info.exists() && !createDatabaseFile(path, error)) return false;

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(path);
        if (!db.open()) {
            setError(error, db.lastError().text());
            // Drops this handle so removeDatabase finds the connection unused.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            return false;
        }
    }
    path_ = path;
    // On failure, close() also clears path_ again.
    if (!checkTables(error)) {
        close();
        return false;
    }
    return true;
}

bool TDM::checkTables(QString* error) {
    if (!isOpen()) return notOpen(error);
    QSqlQuery q(database());
    for (const TableSpec& table : requiredTables()) {
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(QString::fromLatin1(table.name));
        if (!q.exec()) return fail(error, q);
        QStringList present;
        while (q.next()) present << q.value(0).toString();
        for (const QString& field : table.fields) {
            if (!present.contains(field, Qt::CaseInsensitive)) {
                setError(error, QStringLiteral("table %1 lacks field %2").arg(QString::fromLatin1(table.name), field));
                return false;
            }
        }
    }
    return true;
}

std::optional<std::vector<MaterialRow>> TDM::materials(QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT Num, Mat, KW, Image FROM rxOM"))) {
        fail(error, q);
        return std::nullopt;
    }
    std::vector<MaterialRow> rows;
    while (q.next()) {
        MaterialRow r;
        r.Num = q.value(0).toInt();
        r.Mat = q.value(1).toString();
        r.KW = toOptionalDouble(q.value(2));
        r.Image = q.value(3).toByteArray();
        rows.push_back(std::move(r));
    }
    // A read that fails partway returns nullopt instead of a partial catalogue.
    if (q.lastError().isValid()) {
        fail(error, q);
        return std::nullopt;
    }
    // Equal names keep Num order. For example, "oak" 7 and "Oak" 3 compare equal by name only if
    // compareMaterialNames says so; then 3 comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const MaterialRow& a, const MaterialRow& b) {
        if (a.Mat != b.Mat) return nameLess(a.Mat, b.Mat);
        return a.Num < b.Num;
    });
    return rows;
}

std::optional<MaterialRow> TDM::material(int num, QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT Num, Mat, KW, Image FROM rxOM WHERE Num = ?"));
    q.addBindValue(num);
    if (!q.exec()) {
        fail(error, q);
        return std::nullopt;
    }
    // An unknown Num is an error, not an empty row.
    if (!q.next()) {
        setError(error, QStringLiteral("no material %1").arg(num));
        return std::nullopt;
    }
    return MaterialRow{q.value(0).toInt(), q.value(1).toString(), toOptionalDouble(q.value(2)),
                       q.value(3).toByteArray()};
}

std::optional<int> TDM::addMaterial(const QString& mat, std::optional<double> kw, const QByteArray& image,
                                    QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO rxOM (Mat, KW, Image) VALUES (?, ?, ?)"));
    q.addBindValue(mat);
    q.addBindValue(optionalValue(kw));
    q.addBindValue(image);
    if (!q.exec()) {
        fail(error, q);
        return std::nullopt;
    }
    // Num is assigned by the database (AUTOINCREMENT).
    return q.lastInsertId().toInt();
}

bool TDM::updateMaterial(int num, const QString& mat, std::optional<double> kw, const QByteArray& image,
                         QString* error) {
    if (!isOpen()) return notOpen(error);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE rxOM SET Mat = ?, KW = ?, Image = ? WHERE Num = ?"));
    q.addBindValue(mat);
    q.addBindValue(optionalValue(kw));
    q.addBindValue(image);
    q.addBindValue(num);
    if (!q.exec()) return fail(error, q);
    // Any count other than one, such as 0 for a Num no longer present, is reported as a missing
    // material.
    if (q.numRowsAffected() != 1) {
        setError(error, QStringLiteral("no material %1").arg(num));
        return false;
    }
    return true;
}

bool TDM::setMaterialName(int num, const QString& mat, QString* error) {
    if (!isOpen()) return notOpen(error);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE rxOM SET Mat = ? WHERE Num = ?"));
    q.addBindValue(mat);
    q.addBindValue(num);
    return q.exec() ? true : fail(error, q);
}

bool TDM::setMaterialKW(int num, std::optional<double> kw, QString* error) {
    if (!isOpen()) return notOpen(error);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE rxOM SET KW = ? WHERE Num = ?"));
    q.addBindValue(optionalValue(kw));
    q.addBindValue(num);
    return q.exec() ? true : fail(error, q);
}

// The material's stock rows are deleted first, then its catalogue row, in one transaction; a
// failure of either undoes both.
bool TDM::deleteMaterial(int num, QString* error) {
    if (!isOpen()) return notOpen(error);
    QSqlDatabase db = database();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM rxMat WHERE Num = ?"));
    q.addBindValue(num);
    bool ok = q.exec();
    if (ok) {
        q.prepare(QStringLiteral("DELETE FROM rxOM WHERE Num = ?"));
        q.addBindValue(num);
        ok = q.exec();
    }
    if (!ok) {
        // q holds whichever statement failed, so its error is the one reported.
        fail(error, q);
        db.rollback();
        return false;
    }
    return commitOrRollBack(db, error);
}

std::optional<std::vector<NameRow>> TDM::names(NameTable table, QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    const NameTableSpec s = spec(table);
    QSqlQuery q(database());
    // Only the fixed table and field names from spec are formatted into the SQL text.
    if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(QString::fromLatin1(s.field), QString::fromLatin1(s.table)))) {
        fail(error, q);
        return std::nullopt;
    }
    std::vector<NameRow> rows;
    while (q.next()) rows.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    if (q.lastError().isValid()) {
        fail(error, q);
        return std::nullopt;
    }
    // Equal names stay in rowid order, that is, the order they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const NameRow& a, const NameRow& b) {
        if (a.name != b.name) return nameLess(a.name, b.name);
        return a.rowId < b.rowId;
    });
    return rows;
}

std::optional<QStringList> TDM::nameList(NameTable table, QString* error) {
    // The names alone, in the same order; a failed read yields nullopt.
    auto rows = names(table, error);
    if (!rows) return std::nullopt;
    QStringList list;
    for (const NameRow& r : *rows) list << r.name;
    return list;
}

std::optional<qint64> TDM::addName(NameTable table, const QString& name, QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    const NameTableSpec s = spec(table);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(QString::fromLatin1(s.table), QString::fromLatin1(s.field)));
    q.addBindValue(name);
    if (!q.exec()) {
        fail(error, q);
        return std::nullopt;
    }
    return q.lastInsertId().toLongLong();
}

// Every name is inserted in one transaction; the first failed insert rolls back all of them.
bool TDM::addNames(NameTable table, const QStringList& names, QString* error) {
    if (!isOpen()) return notOpen(error);
    const NameTableSpec s = spec(table);
    QSqlDatabase db = database();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    for (const QString& name : names) {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(QString::fromLatin1(s.table), QString::fromLatin1(s.field)));
        q.addBindValue(name);
        if (!q.exec()) {
            fail(error, q);
            db.rollback();
            return false;
        }
    }
    return commitOrRollBack(db, error);
}

bool TDM::renameName(NameTable table, qint64 rowId, const QString& name, QString* error) {
    if (!isOpen()) return notOpen(error);
    const NameTableSpec s = spec(table);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(QString::fromLatin1(s.table), QString::fromLatin1(s.field)));
    q.addBindValue(name);
    q.addBindValue(rowId);
    return q.exec() ? true : fail(error, q);
}

// An id no longer in the table deletes nothing and does not count as a failure.
bool TDM::deleteNames(NameTable table, const std::vector<qint64>& rowIds, QString* error) {
    if (!isOpen()) return notOpen(error);
    const NameTableSpec s = spec(table);
    QSqlDatabase db = database();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    for (qint64 id : rowIds) {
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QString::fromLatin1(s.table)));
        q.addBindValue(id);
        if (!q.exec()) {
            fail(error, q);
            db.rollback();
            return false;
        }
    }
    return commitOrRollBack(db, error);
}

std::optional<std::vector<StockRow>> TDM::stockOf(int num, QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    QSqlQuery q(database());
    // rowid order is the order the rows were added.
    q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE Num = ? ORDER BY rowid"));
    q.addBindValue(num);
    if (!q.exec()) {
        fail(error, q);
        return std::nullopt;
    }
    std::vector<StockRow> rows;
    while (q.next()) {
        StockRow r;
        r.rowId = q.value(0).toLongLong();
        r.Num = q.value(1).toInt();
        // NULL fields stay empty optionals, so a blank size or count is told apart from 0.
        r.X = toOptionalDouble(q.value(2));
        r.Y = toOptionalDouble(q.value(3));
        r.Q = toOptionalInt(q.value(4));
        r.QM = toOptionalInt(q.value(5));
        r.N = q.value(6).toString();
        rows.push_back(std::move(r));
    }
    // next() is false at the end and on a failed read alike: a list cut
    // short must not pass for the whole stock.
    if (q.lastError().isValid()) {
        fail(error, q);
        return std::nullopt;
    }
    return rows;
}

namespace {
// A stock row never keeps more pieces to load than it has.
StockRow beforePost(StockRow row) {
    // Clamps only when both Q and QM are set: Q 3 and QM 5 give QM 3, while an empty Q leaves QM
    // as it is.
    if (row.Q && row.QM && *row.QM > *row.Q) row.QM = row.Q;
    return row;
}
}  // namespace

std::optional<qint64> TDM::addStock(const StockRow& stored, QString* error) {
    if (!isOpen()) return notOpen(error), std::nullopt;
    const StockRow row = beforePost(stored);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(row.Num);
    q.addBindValue(optionalValue(row.X));
    q.addBindValue(optionalValue(row.Y));
    q.addBindValue(optionalValue(row.Q));
    q.addBindValue(optionalValue(row.QM));
    q.addBindValue(row.N);
    if (!q.exec()) {
        fail(error, q);
        return std::nullopt;
    }
    return q.lastInsertId().toLongLong();
}

// Overwrites every field of the row with this rowId. A rowId no longer in the table changes
// nothing and still returns true.
bool TDM::updateStock(const StockRow& stored, QString* error) {
    if (!isOpen()) return notOpen(error);
    const StockRow row = beforePost(stored);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("UPDATE rxMat SET Num = ?, X = ?, Y = ?, Q = ?, QM = ?, N = ? WHERE rowid = ?"));
    q.addBindValue(row.Num);
    q.addBindValue(optionalValue(row.X));
    q.addBindValue(optionalValue(row.Y));
    q.addBindValue(optionalValue(row.Q));
    q.addBindValue(optionalValue(row.QM));
    q.addBindValue(row.N);
    // The rowId goes last, matching the placeholder in WHERE.
    q.addBindValue(row.rowId);
    return q.exec() ? true : fail(error, q);
}

}  // namespace kalvex
