#pragma once
// The data module with the screen program's own TR definitions, a
// communication client that records what would be sent, and the loader
// bound to the recording export table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "D9140.h"
#include "FakeChart.h"
#include "UControl.h"
#include "UKivMaster.h"
#include "UZOLCHARTMgr.h"
#include "platform/text.h"

namespace screentest {

// "RQ TRN03001 1|005930|5|1|1|800", "SB TRN02001 005930", "SBC TRN02001 005930".
class RecordingComMgr : public TKivZUComMgr {
public:
    RecordingComMgr() : TKivZUComMgr(nullptr) {}
    std::vector<std::string> sent;
    // Also writes each unsubscription into the export log, to see the
    // order of the two.
    bool mirror = false;

    bool SendRq(TTRItem* item) override
    {
        std::string values;
        for (int i = 0; i < item->InFieldList.Count(); ++i) {
            if (i)
                values += '|';
            values += TrimText(item->InFieldList.Items(i).Value());
        }
        sent.push_back("RQ " + item->TRID + " " + values);
        return true;
    }
    bool SendSb(TTRItem* item) override
    {
        sent.push_back("SB " + item->TRID + " " + std::string(TrimText(item->Subject())));
        return true;
    }
    bool SendSbc(TTRItem* item) override
    {
        sent.push_back("SBC " + item->TRID + " " + std::string(TrimText(item->Subject())));
        if (mirror)
            fakechart::calls().push_back(sent.back());
        return true;
    }
};

struct RecordingForm : TScreenForm {
    std::vector<std::string> calls;
    void ChangeMarket(int iMarket, const std::string& sCode, const std::string& sCodeName, bool ChangeCode) override
    {
        calls.push_back(std::to_string(iMarket) + "|" + sCode + "|" + sCodeName + "|" + (ChangeCode ? "1" : "0"));
    }
};

// Runs the event loop until a call queued now has been made: what was queued
// before it (window system events among them) has been handled. A check that
// an action set nothing else going waits for this, not for a while.
inline bool handleQueuedEvents()
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *reached; });
}

// A reply or push of `trId` carrying `data`, decoded as the TR manager
// would and handed to the data module's decoders.
inline void deliverTo(Tdm9140& dm, const std::string& trId, const std::string& data, bool subscription = false,
                      int state = 0, const std::string& subject = {})
{
    TTRItemList& list = subscription ? dm.TRMgr()->SBList : dm.TRMgr()->RQList;
    TTRItem* definition = list.FindTRItem(trId);
    ASSERT_NE(definition, nullptr) << trId;
    const std::unique_ptr<TTRItem> item = definition->Clone();
    if (!subject.empty())
        item->InFieldByName("전략명").SetValue(subject);
    item->SetRecvData = nullptr; // decoded here, handed out below
    item->RecvBuffer().assign(data.begin(), data.end());
    item->MakeRecvData(); // a short record leaves what it carried
    dm.TRMgrRecvData(dm.TRMgr(), item.get(), trId, subscription ? 5 : 4, 0, state, "");
}

// A master file of (code, name) rows, codes in `codeWidth` columns.
inline void WriteMaster(const std::filesystem::path& file,
                        const std::vector<std::pair<std::string, std::string>>& rows, std::size_t codeWidth)
{
    std::vector<std::string> lines;
    for (const auto& [code, name] : rows) {
        std::string line = code;
        line.resize(codeWidth, ' ');
        std::string n = platform::text::utf8ToCp949(name);
        n.resize(40, ' ');
        lines.push_back(line + n);
    }
    std::string error;
    ASSERT_TRUE(kivmaster::WriteMasterFile(file, lines, error)) << error;
}

class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakechart::calls().clear();
        com = new RecordingComMgr();
        dm = std::make_unique<Tdm9140>(nullptr, com);
        ASSERT_TRUE(chart.InitializeWith(fakechart::lookup()));
        chart.LoadForm(1, 2, "");
        fakechart::calls().clear();
        dm->SetChartMgr(&chart);
        dm->SetControl(&control);
        dm->SetForm(&form);
        dm->SetToday(20240105);
    }
    void TearDown() override { dm.reset(); }

    void deliver(const std::string& trId, const std::string& data, bool subscription = false, int state = 0,
                 const std::string& subject = {})
    {
        deliverTo(*dm, trId, data, subscription, state, subject);
    }
    const TTRItem& definition(const std::string& trId, bool subscription = false)
    {
        return *(subscription ? dm->TRMgr()->SBList : dm->TRMgr()->RQList).FindTRItem(trId);
    }

    RecordingComMgr* com = nullptr; // owned by the data module
    TPlexChartMgr chart{nullptr};
    TfrmControl control;
    RecordingForm form;
    std::unique_ptr<Tdm9140> dm;
};

} // namespace screentest
