// The shared table store: its file, its lookups and records, and the store
// shared by two components: rows and values one TR manager receives are
// what another one's request packs.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <platform/message_loop.h>

#include "FakeWindows.h"
#include "TRFieldHelpers.h"
#include "UKivShareDB.h"
#include "UKivTRStore.h"
#include "UKivZUTRMgr.h"
#include "test_env.h"

namespace {

using clienttest::addField;

std::filesystem::path tempFile(const char* name)
{
    const std::string dir = kivtest::runtimeDir().empty() ? std::string("/tmp") : kivtest::runtimeDir();
    return std::filesystem::path(dir) / name;
}

std::string attributes(const pugi::xml_node& node)
{
    std::string out;
    for (const pugi::xml_attribute& a : node.attributes())
        out += std::string(a.name()) + "=" + a.value() + ";";
    return out;
}

TShareTableItem& addTable(TKivShareDB& db, const std::string& name, std::initializer_list<const char*> fields)
{
    TShareTableItem& table = db.Tables.Add();
    table.TableName = name;
    for (const char* f : fields)
        table.Fields.Add().FieldName = f;
    return table;
}

TEST(ShareDB, FileHoldsTheSavableTablesWithTheirRecordsInOrder)
{
    TKivShareDB db(nullptr);
    TShareTableItem& config = addTable(db, "CONFIG_SYSTEM", {"USER", "EMPTY"});
    addTable(db, "ACCOUNT", {"NO"}).CanSave = false;
    addTable(db, "HISTORY", {});
    TShareFieldItem& user = config.FieldByName("USER");
    user.Value = "김 <&\">";
    EXPECT_EQ(config.AppendRecord(), 0);
    EXPECT_EQ(config.AppendRecord(), 1);
    user.SetRecordValue(0, "첫째");
    user.SetRecordValue(1, "2");
    user.SetRecordValue(2, "never");  // no such record

    const auto file = tempFile("share-db.xml");
    ASSERT_TRUE(db.Save(file.string()));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node tables = doc.child("root").child("TABLE");
    EXPECT_EQ(attributes(tables), "COUNT=2;");
    EXPECT_EQ(attributes(tables.child("TABLE0")), "NAME=CONFIG_SYSTEM;COUNT=2;");
    EXPECT_EQ(attributes(tables.child("TABLE0").child("FIELD0")), "NAME=USER;VALUE=김 <&\">;COUNT=2;VALUE0=첫째;VALUE1=2;");
    EXPECT_EQ(attributes(tables.child("TABLE0").child("FIELD1")), "NAME=EMPTY;VALUE=;COUNT=2;VALUE0=;VALUE1=;");
    EXPECT_EQ(attributes(tables.child("TABLE1")), "NAME=HISTORY;COUNT=0;");
    EXPECT_FALSE(tables.child("TABLE2"));
    // Written as UTF-8, with the markup characters escaped.
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("VALUE0=\"첫째\""), std::string::npos);
    EXPECT_NE(text.str().find("&lt;&amp;&quot;>"), std::string::npos);

    // Nothing savable: one empty TABLE with COUNT 0. The document is reused.
    TKivShareDB none(nullptr);
    addTable(none, "ACCOUNT", {"NO"}).CanSave = false;
    ASSERT_TRUE(none.Save(file.string()));
    ASSERT_TRUE(none.Save(file.string()));
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_EQ(attributes(doc.child("root").child("TABLE")), "COUNT=0;");
    EXPECT_FALSE(doc.child("root").child("TABLE").first_child());
    std::filesystem::remove(file);

    EXPECT_FALSE(none.Save("/nonexistent-folder/share.xml"));
}

// The store reads no values back, but its file must not be written over
// when it cannot be read: such a file (empty, cut, not XML, without its
// tables) is set aside byte for byte, named in a log line on the viewer and
// on standard error, and the next save writes the tables as they are.
TEST(ShareDB, AFileThatCannotBeReadIsSetAsideBeforeTheSave)
{
    platform::MessageLoop loop;
    clienttest::FakeLogViewer viewer;
    TKivShareDB db(nullptr);
    addTable(db, "CONFIG_SYSTEM", {"DialogMode"});
    const std::filesystem::path folder = tempFile("share-db-aside");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "KIVTS.XML";
    ASSERT_TRUE(db.Save(file.string()));
    EXPECT_TRUE(db.CheckFile(file.string())) << "its own file reads";
    EXPECT_TRUE(db.CheckFile((folder / "none.XML").string())) << "no file, nothing to keep";
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut", whole.substr(0, whole.size() / 2)},
        {"not XML", std::string("\0\x1f\x8b binary", 10)},
        {"no tables", "<?xml version=\"1.0\"?><root/>"},
    };
    std::vector<std::filesystem::path> kept;
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(db.CheckFile(file.string()));
        const std::string stderrText = testing::internal::GetCapturedStderr();
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("KIVTS.unreadable-") &&
                std::find(kept.begin(), kept.end(), entry.path()) == kept.end())
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream set(aside[0], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(set)), {}), bytes);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(viewer.waitFor([&](const auto& got) {
            return std::any_of(got.begin(), got.end(),
                               [&](const std::string& l) { return l.find(aside[0].string()) != std::string::npos; });
        }));
        const std::vector<std::string> lines = viewer.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(aside[0].string()), std::string::npos) << lines.back();
        EXPECT_NE(stderrText.find(lines.back()), std::string::npos) << stderrText;
        ASSERT_TRUE(db.Save(file.string()));
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(file.c_str()));
        EXPECT_STREQ(saved.child("root").child("TABLE").child("TABLE0").attribute("NAME").value(), "CONFIG_SYSTEM");
        kept.push_back(aside[0]);
    }
    std::filesystem::remove_all(folder);
}

TEST(ShareDB, LookupsByNameAndNewNames)
{
    TKivShareDB db(nullptr);
    TShareTableItem& first = addTable(db, "T", {"F"});
    TShareTableItem& other = db.Tables.Add();
    TShareTableItem& last = addTable(db, "T", {"F"});
    EXPECT_EQ(other.TableName, "SHTABLE1");
    EXPECT_EQ(other.Fields.Add().FieldName, "SHFIELD0");
    EXPECT_EQ(db.Find("T"), &last);        // the store: the last of the name
    EXPECT_EQ(db.Tables.Find("T"), &first); // the collection: the first
    EXPECT_EQ(db.Find("t"), nullptr);       // names are exact
    EXPECT_EQ(other.AppendRecord(), 0);
    EXPECT_EQ(TShareTableItem().AppendRecord(), -1);

    // A missing field is the spare, which no table writes.
    TShareFieldItem& spare = first.FieldByName("NONE");
    spare.Value = "x";
    EXPECT_EQ(first.Fields.Find("NONE"), nullptr);
}

// Two TR managers of one form share its store: the first one's reply
// fills a table's rows and a single value, which the second one's request
// then packs.
TEST(ShareDB, SharedBetweenTwoComponents)
{
    QObject form;
    form.setObjectName("frmMain");
    auto* db = new TKivShareDB(&form);
    db->setObjectName("ShareDB");
    addTable(*db, "ACCOUNT", {"NO", "NAME"});
    TShareTableItem& accounts = addTable(*db, "ACCOUNT", {"NO", "NAME"});  // the one rows go to
    TShareTableItem& config = addTable(*db, "CONFIG_SYSTEM", {"USER"});
    auto* receiver = new TKivZUTRMgr(&form);
    auto* sender = new TKivZUTRMgr(&form);

    // The receiver's definition binds its fields in the definition file.
    std::string error;
    ASSERT_TRUE(LoadTRDefinitionsFromText(R"(<root><RQList>
          <TRItem TRID="TRN09001" Server="301">
            <OutFieldList>
              <Field FieldName="USER" DataType="dtChar" DataKind="dkStr" Length="8">
                <TargetProp Control="ShareDB.Tables.CONFIG_SYSTEM.Fields.USER" PropName="Value" PropType="tkString"/>
              </Field>
              <Field FieldName="COUNT" DataType="dtChar" DataKind="dkCnt" Length="2"/>
            </OutFieldList>
            <OutArrayList DataSet="ShareDB" TableName="ACCOUNT">
              <Field FieldName="NO" DataType="dtChar" DataKind="dkStr" Length="4"><TargetProp PropName="NO"/></Field>
              <Field FieldName="NAME" DataType="dtChar" DataKind="dkStr" Length="6"><TargetProp PropName="NAME"/></Field>
            </OutArrayList>
          </TRItem></RQList></root>)",
                                          receiver->RQList, receiver->SBList, error))
        << error;
    // A live clone receives the reply.
    const std::unique_ptr<TTRItem> reply = receiver->RQList.Items(0).Clone();
    const std::string data = "trader  02" "0001" "KIM   " "0002" "LEE   ";
    reply->RecvBuffer().assign(data.begin(), data.end());
    reply->SvcType = 4;
    EXPECT_EQ(reply->MakeRecvData(), static_cast<int>(data.size()));

    EXPECT_EQ(config.FieldByName("USER").Value, "trader");
    ASSERT_EQ(accounts.FieldByName("NO").ValueList, (std::vector<std::string>{"0001", "0002"}));
    EXPECT_EQ(accounts.FieldByName("NAME").ValueList, (std::vector<std::string>{"KIM", "LEE"}));
    EXPECT_TRUE(db->Tables.Find("ACCOUNT")->FieldByName("NO").ValueList.empty());

    // The second component packs the value the first one received.
    TTRItem& request = sender->RQList.Add();
    TTRField& who = addField(request.InFieldList, "WHO", dtChar, dkStr, 8);
    who.TargetProp.ParentWindow = &form;
    who.TargetProp.Control = "ShareDB.Tables.CONFIG_SYSTEM.Fields.USER";
    who.TargetProp.PropName = "Value";
    ASSERT_EQ(request.MakeSendData(), 8);
    EXPECT_EQ(std::string(request.SendBuffer().begin(), request.SendBuffer().end()), "trader  ");

    // A reply for a table the store lacks copies no row anywhere.
    reply->OutArrayList.TableName = "NONE";
    reply->RecvBuffer().assign(data.begin(), data.end());
    reply->MakeRecvData();
    EXPECT_EQ(accounts.FieldByName("NO").ValueList.size(), 2u);
}

} // namespace

namespace {

TEST(ShareDB, DefinitionNamingAStoreTheOwnerLacksIsRefused)
{
    QObject form;
    TKivZUTRMgr manager(&form);
    std::string error;
    EXPECT_FALSE(LoadTRDefinitionsFromText(R"(<root><RQList><TRItem TRID="TRN09001" Server="301">
        <OutArrayList DataSet="ShareDB" TableName="ACCOUNT"/></TRItem></RQList></root>)",
                                           manager.RQList, manager.SBList, error));
    EXPECT_NE(error.find("알 수 없는 DataSet입니다: ShareDB"), std::string::npos) << error;
    EXPECT_EQ(manager.RQList.Count(), 0);
}

} // namespace
