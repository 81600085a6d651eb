#pragma once
// The data module: one connection (Qt SQL) to the database and the four
// lasting tables of the program. The database is a file (driver QSQLITE) or,
// for a "postgresql://user@host:port/dbname" text, a database on a shop
// server (driver QPSQL) that several workstations share:
//   rxOM  materials catalogue  (Num, Mat, KW, Image), ordered by Mat
//   rxT   edge tapes           (NameE), ordered by NameE
//   rxN   standard notes       (NameN), ordered by NameN
//   rxMat stock                (Num, X, Y, Q, QM, N)
// Every statement with a value in it binds the value; table and field names
// are fixed strings of this file only. The engines' differences live in one
// table in tdm.cpp; the tape, note and stock rows are addressed by `rowid` on
// both (a column of its own on the server).

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlQuery;

namespace kalvex {

// Longest name the catalogue, tape and note fields hold (as the job tables do).
inline constexpr int kDbNameLength = 50;

inline constexpr const char* kDefaultDatabaseFileName = "Kalvex3.db";

// "Kalvex3.db" in the given program folder.
QString defaultDatabasePath(const QString& programFolder);
// `path` trimmed; a relative path is taken inside `baseFolder` (when given).
QString resolveDatabasePath(const QString& path, const QString& baseFolder);

struct MaterialRow {
    int Num = 0;
    QString Mat;
    std::optional<double> KW;  // empty when the field is NULL
    QByteArray Image;          // BMP bytes (may be empty or foreign bytes)
};

// A row of the tape or notes table; `rowId` addresses it for edits.
struct NameRow {
    qint64 rowId = 0;
    QString name;
};

struct StockRow {
    qint64 rowId = 0;
    int Num = 0;
    std::optional<double> X, Y;
    std::optional<int> Q, QM;
    QString N;
};

enum class NameTable { Tapes, Notes };

enum class DbEngine { SQLite, PostgreSQL };

// A failure that another try may not meet: SQLite busy or locked after the
// busy timeout, a PostgreSQL serialisation failure or deadlock.
bool transientSqlError(const QSqlError& error);

class TDM {
public:
    // `connectionName` keeps several modules (tests) apart in Qt's registry.
    explicit TDM(QString connectionName = QStringLiteral("kalvex"));
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Opens `path` (trimmed of blanks) read-write. A file that does not exist
    // yet is created with the four tables and the sample catalogue, tapes and
    // notes. Fails, with `error` filled and the connection closed, when the
    // file cannot be opened, is not a database or lacks the tables' fields.
    // A "postgresql://" text connects to the server instead; a server
    // database without any of the four tables gets them, with the same
    // sample rows, on first connection.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    DbEngine engine() const { return engine_; }

    // The last open() failed because the server asked for a password that
    // neither ~/.pgpass (PGPASSFILE) nor PGPASSWORD supplied, or that was wrong.
    bool passwordRequired() const { return passwordRequired_; }
    // A password typed by the user, kept in memory for reconnections during
    // this session only; empty lets libpq find its own.
    void setSessionPassword(const QString& password) { sessionPassword_ = password; }

    // The four tables are readable and carry the fields the program uses.
    // Like every read, repeated once on a lost server connection made again.
    bool checkTables(QString* error = nullptr);

    // Catalogue, in name order (letter case ignored, then Num).
    std::optional<std::vector<MaterialRow>> materials(QString* error = nullptr);
    std::optional<MaterialRow> material(int num, QString* error = nullptr);
    // The new row's Num, given by the database.
    std::optional<int> addMaterial(const QString& mat, std::optional<double> kw,
                                   const QByteArray& image, QString* error = nullptr);
    bool updateMaterial(int num, const QString& mat, std::optional<double> kw,
                        const QByteArray& image, QString* error = nullptr);
    // False, with an error, when no such material is left.
    bool setMaterialName(int num, const QString& mat, QString* error = nullptr);
    bool setMaterialKW(int num, std::optional<double> kw, QString* error = nullptr);
    // Removes the catalogue row and then the material's stock rows, as one
    // step; false with an error when no such material is left.
    bool deleteMaterial(int num, QString* error = nullptr);

    // Tapes and notes in name order (letter case ignored, then insertion).
    std::optional<std::vector<NameRow>> names(NameTable table, QString* error = nullptr);
    std::optional<QStringList> nameList(NameTable table, QString* error = nullptr);
    std::optional<qint64> addName(NameTable table, const QString& name, QString* error = nullptr);
    // Adds those of `names` the table does not hold yet (the same name added
    // by two workstations at once is stored once): all of them or, on any
    // failure, none.
    bool addNames(NameTable table, const QStringList& names, QString* error = nullptr);
    // False, with an error, also when the row is no longer there.
    bool renameName(NameTable table, qint64 rowId, const QString& name, QString* error = nullptr);
    // Whether the row is still in the table (another workstation may have
    // deleted it); empty on a database error.
    std::optional<bool> hasName(NameTable table, qint64 rowId, QString* error = nullptr);
    bool deleteNames(NameTable table, const std::vector<qint64>& rowIds, QString* error = nullptr);

    // Stock rows of one material, in table order.
    std::optional<std::vector<StockRow>> stockOf(int num, QString* error = nullptr);
    // Stores a stock row; a QM above Q is stored as Q.
    std::optional<qint64> addStock(const StockRow& row, QString* error = nullptr);
    bool updateStock(const StockRow& row, QString* error = nullptr);

    QSqlDatabase database() const;

    // Starts a transaction that is going to write. SQLite takes its write lock
    // at once (BEGIN IMMEDIATE), so a second writer waits in the busy timeout
    // instead of failing with "database is locked" halfway through. `busy`
    // tells a failure worth another try (see transientSqlError).
    bool beginWrite(QString* error = nullptr, bool* busy = nullptr);
    // Commits, or rolls back with the reason in `error`.
    bool commit(QString* error = nullptr, bool* busy = nullptr);
    void rollback();

    // Inside a write transaction: whether material `num` is in the catalogue.
    // On the server its row stays locked until the transaction ends, so a
    // deletion of the material on another workstation waits for it and then
    // also removes the stock rows this transaction added.
    std::optional<bool> lockMaterial(int num, QString* error = nullptr);

    // The connection still answers (a server may have gone away since).
    bool connectionAlive();
    // After a failed statement: a server connection that no longer answers
    // (the server restarted) is made again, once. True when it was; the
    // failed work is not repeated here. A file database is never lost.
    bool reconnectIfLost();
    // Lost server connections made again since open().
    int reconnections() const { return reconnections_; }
    // A single-statement write (catalogue, names, a stock row) failed
    // because the server connection was lost, and the connection has been
    // made again: true once, then cleared. The write was not stored.
    bool takeRestored();

private:
    bool openServer(const QString& text, QString* error);
    // The reads as such; the public ones repeat them once after a lost
    // server connection has been made again.
    bool writeFailed(QString* error, const QSqlQuery& q);
    bool readTables(QString* error);
    std::optional<std::vector<MaterialRow>> readMaterials(QString* error);
    std::optional<MaterialRow> readMaterial(int num, QString* error);
    std::optional<std::vector<NameRow>> readNames(NameTable table, QString* error);
    std::optional<std::vector<StockRow>> readStock(int num, QString* error);

    QString connectionName_;
    QString path_;
    DbEngine engine_ = DbEngine::SQLite;
    bool passwordRequired_ = false;
    QString sessionPassword_;
    int reconnections_ = 0;
    bool writing_ = false;  // between beginWrite() and commit() / rollback()
    bool restored_ = false;
};

// A database error as the user may read it: the server's (or SQLite's) own
// message, without the Qt driver's words around it.
QString sqlErrorText(const QSqlError& error);

}  // namespace kalvex
