#pragma once
// The shared table store: named in-memory tables of text columns, one value
// per record, that the components of a program share (TR rows are copied in,
// field bindings read and write single values), with the savable tables
// written to an XML file.
//
// The store, its table and field collections, tables and fields are
// QObjects with properties, so a field binding reaches them by name like any
// other component: ShareDB.Tables.<table>.Fields.<field>, property Value.

#include <QObject>
#include <QString>

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "UKivComponent.h"
#include "platform/file.h"

class TShareFieldItem;
class TShareTableItem;

// One column: a single value and one value per record.
class TShareFieldItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(QString Value READ value WRITE setValue)

public:
    explicit TShareFieldItem(QObject* parent = nullptr) : QObject(parent) {}

    std::string FieldName;
    std::string Value;
    std::vector<std::string> ValueList; // record i is entry i

    // Replaces the value of record i; nothing when there is no such record.
    void SetRecordValue(int i, std::string_view value);

    QString fieldName() const { return QString::fromStdString(FieldName); }
    void setFieldName(const QString& v) { FieldName = v.toStdString(); }
    QString value() const { return QString::fromStdString(Value); }
    void setValue(const QString& v) { Value = v.toStdString(); }
};

// The fields of a table.
class TShareField : public QObject {
    Q_OBJECT

public:
    explicit TShareField(QObject* parent = nullptr) : QObject(parent) {}

    // A new field, named "SHFIELD" and its position.
    TShareFieldItem& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TShareFieldItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    // The first field of that name (exact), or nullptr.
    TShareFieldItem* Find(std::string_view sName) const;

private:
    std::vector<std::unique_ptr<TShareFieldItem>> FItems;
};

// One table.
class TShareTableItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ tableName WRITE setTableName)
    Q_PROPERTY(bool CanSave MEMBER CanSave)
    Q_PROPERTY(QObject* Fields READ fieldsObject)

public:
    explicit TShareTableItem(QObject* parent = nullptr);

    bool CanSave = true;
    std::string TableName;
    TShareField Fields;

    // The field of that name, or the table's spare field (which belongs to
    // no table and is never written).
    TShareFieldItem& FieldByName(std::string_view sName);
    // Appends an empty value to every field; the new record's index (the
    // last field's new count minus 1; -1 for a table without fields).
    int AppendRecord();

    // A multi-reader single-writer lock for the table's users.
    void BeginRead() { FLock.lock_shared(); }
    void EndRead() { FLock.unlock_shared(); }
    void BeginWrite() { FLock.lock(); }
    void EndWrite() { FLock.unlock(); }

    QString tableName() const { return QString::fromStdString(TableName); }
    void setTableName(const QString& v) { TableName = v.toStdString(); }
    QObject* fieldsObject() { return &Fields; }

private:
    TShareFieldItem FSpare;
    std::shared_mutex FLock;
};

// The tables of the store.
class TShareTable : public QObject {
    Q_OBJECT

public:
    explicit TShareTable(QObject* parent = nullptr) : QObject(parent) {}

    // A new savable table, named "SHTABLE" and its position.
    TShareTableItem& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TShareTableItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
    // The first table of that name (exact), or nullptr.
    TShareTableItem* Find(std::string_view sName) const;
    // The last table of that name, or nullptr.
    TShareTableItem* FindLast(std::string_view sName) const;

private:
    std::vector<std::unique_ptr<TShareTableItem>> FItems;
};

class TKivShareDB : public TKivComponent {
    Q_OBJECT
    Q_PROPERTY(QObject* Tables READ tablesObject)

public:
    explicit TKivShareDB(QObject* AOwner);
    ~TKivShareDB() override;

    std::string ShareName; // no effect
    TShareTable Tables;

    // The table of that name; of several, the last; nullptr when none.
    TShareTableItem* Find(std::string_view sName) const { return Tables.FindLast(sName); }

    // Writes the savable tables to the file as UTF-8 XML: root "root", one
    // element "TABLE" (COUNT: the tables written) holding "TABLE<n>" (NAME,
    // COUNT: its fields), each holding "FIELD<k>" (NAME, VALUE, COUNT: its
    // records, then VALUE0, VALUE1, ...). The file is replaced only by a
    // whole new one: on failure the old file stays and the result says why
    // (a file that could not be read nor set aside stays too, EEXIST).
    platform::file::Saved Save(const std::string& sFileName);
    // The store reads no values back, but a file of that name that cannot
    // be read (empty, not whole XML, or without "root" > "TABLE") is set
    // aside unchanged, with a log line, before a save could write over it
    // (one that cannot be set aside is not saved to). False when the file is
    // there and cannot be read.
    bool CheckFile(const std::string& sFileName);

    // A folder kept in the registry value "PathShareDB" (the program's folder
    // when none is kept, then written there).
    std::string PathShareDB();
    void SetPathShareDB(const std::string& value);

    QObject* tablesObject() { return &Tables; }

private:
    struct Document;
    std::string FKeptFile; // unreadable and not set aside: never written over
    std::unique_ptr<Document> FDocument; // reused by every save
    std::string FPathShareDB;
};
