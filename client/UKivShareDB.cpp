/*
 * Implements the shared table store. Tables and fields are owned collections, named by their
 * position when added and found by exact name. A table's records are parallel value lists across
 * its fields, and the store writes its savable tables to an XML file. CheckFile sets aside an
 * unreadable file and, when that fails, records the name; Save then refuses that name.
 */
#include "UKivShareDB.h"

#include <cerrno>

#include <pugixml.hpp>

#include "platform/fs.h"
#include "platform/logview.h"
#include "platform/xml_file.h"

// ---------------------------------------------------------------------------
// Fields

void TShareFieldItem::SetRecordValue(int i, std::string_view value)
{
    // Negative or past-the-end indexes are ignored, so a record must first exist through
    // AppendRecord.
    if (i >= 0 && i < static_cast<int>(ValueList.size()))
        ValueList[static_cast<std::size_t>(i)] = std::string(value);
}

TShareFieldItem& TShareField::Add()
{
    auto item = std::make_unique<TShareFieldItem>(this);
    // The name comes from the count before the push, so the first field is SHFIELD0 and the third
    // SHFIELD2.
    item->FieldName = "SHFIELD" + std::to_string(FItems.size());
    FItems.push_back(std::move(item));
    return *FItems.back();
}

TShareFieldItem* TShareField::Find(std::string_view sName) const
{
    for (const auto& item : FItems)
        if (item->FieldName == sName)
            return item.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tables

TShareTableItem::TShareTableItem(QObject* parent) : QObject(parent)
{
    // The member collection is made a child of the table, so it sits in the table's object tree.
    Fields.setParent(this);
}

TShareFieldItem& TShareTableItem::FieldByName(std::string_view sName)
{
    if (TShareFieldItem* field = Fields.Find(sName))
        return *field;
    // Writes to an unknown name land in FSpare, which Save never sees, and reads of an unknown
    // name give whatever was last left there.
    return FSpare;
}

int TShareTableItem::AppendRecord()
{
    int index = -1;
    for (int i = 0; i < Fields.Count(); ++i) {
        auto& list = Fields.Items(i).ValueList;
        list.emplace_back();
        // Each field's own size gives the index, so the last field's count wins: three fields of 2
        // values each give 2.
        index = static_cast<int>(list.size()) - 1;
    }
    return index;
}

TShareTableItem& TShareTable::Add()
{
    auto item = std::make_unique<TShareTableItem>(this);
    item->TableName = "SHTABLE" + std::to_string(FItems.size());
    FItems.push_back(std::move(item));
    return *FItems.back();
}

TShareTableItem* TShareTable::Find(std::string_view sName) const
{
    for (const auto& item : FItems)
        if (item->TableName == sName)
            return item.get();
    return nullptr;
}

TShareTableItem* TShareTable::FindLast(std::string_view sName) const
{
    // The scan runs from the end, so of tables sharing a name the one added latest is found.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->TableName == sName)
            return it->get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// The store

struct TKivShareDB::Document {
    pugi::xml_document xml;
};

TKivShareDB::TKivShareDB(QObject* AOwner) : TKivComponent(AOwner), FDocument(std::make_unique<Document>())
{
    Tables.setParent(this);
}

TKivShareDB::~TKivShareDB() = default;

platform::file::Saved TKivShareDB::Save(const std::string& sFileName)
{
    // The file is refused without being touched while the name matches the last one CheckFile
    // could not set aside; FKeptFile is never cleared.
    if (sFileName == FKeptFile) {
        SendToLogViewer("TKivShareDB.Save [" + sFileName + "] kept as it was: it could not be read");
        return {std::error_code(EEXIST, std::system_category())};
    }
    pugi::xml_document& doc = FDocument->xml;
    // The reused document is emptied, so no nodes from an earlier save remain.
    doc.reset();
    pugi::xml_node tables = doc.append_child("root").append_child("TABLE");
    int written = 0;
    for (int t = 0; t < Tables.Count(); ++t) {
        const TShareTableItem& table = Tables.Items(t);
        if (!table.CanSave)
            continue;
        // Elements are numbered by tables written, not by position, so skipped tables leave no
        // gap: saved A, unsaved B and saved C give TABLE0 and TABLE1.
        pugi::xml_node node = tables.append_child(("TABLE" + std::to_string(written++)).c_str());
        node.append_attribute("NAME") = table.TableName.c_str();
        node.append_attribute("COUNT") = table.Fields.Count();
        for (int k = 0; k < table.Fields.Count(); ++k) {
            const TShareFieldItem& field = table.Fields.Items(k);
            pugi::xml_node f = node.append_child(("FIELD" + std::to_string(k)).c_str());
            f.append_attribute("NAME") = field.FieldName.c_str();
            f.append_attribute("VALUE") = field.Value.c_str();
            f.append_attribute("COUNT") = static_cast<int>(field.ValueList.size());
            for (std::size_t l = 0; l < field.ValueList.size(); ++l)
                f.append_attribute(("VALUE" + std::to_string(l)).c_str()) = field.ValueList[l].c_str();
        }
    }
    tables.append_attribute("COUNT") = written;
    // Values are UTF-8 inside the program already.
    return platform::file::saveXml(sFileName, doc);
}

bool TKivShareDB::CheckFile(const std::string& sFileName)
{
    const std::filesystem::path file(sFileName);
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, is treated as fine.
    if (!std::filesystem::exists(file, ec))
        return true;
    pugi::xml_document doc;
    std::string reason;
    if (platform::file::readXml(file, doc, reason)) {
        if (doc.child("root").child("TABLE"))
            return true;
        reason = "root > TABLE 항목이 없습니다";
    }
    const std::filesystem::path aside = platform::fs::setAside(file, ec);
    // The name is kept only when setting the file aside fails, which makes Save refuse it.
    if (ec)
        FKeptFile = sFileName;
    const std::string line = "TKivShareDB [" + sFileName + "] not readable (" + reason + "), " +
                             (ec ? "not set aside: " + platform::file::causeText(ec) : "set aside as " + aside.string());
    SendToLogViewer(line);
    platform::logview::alsoToStderr(line);
    return false;
}

// The first call reads the registry value, or the program's folder when the value is empty or
// missing; later calls return the cached FPathShareDB.
std::string TKivShareDB::PathShareDB() { return FolderSetting("PathShareDB", FPathShareDB); }

// An unchanged value changes nothing; a new one goes to the cache and, when the key opens, to the
// registry.
void TKivShareDB::SetPathShareDB(const std::string& value) { SetFolderSetting("PathShareDB", FPathShareDB, value); }
