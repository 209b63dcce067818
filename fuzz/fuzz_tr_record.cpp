// TR record unpacking: reply and push data decoded by the client library
// into the screen program's own TR definitions, as a server could send them.
//
// Input: one byte choosing the definition (its index among every request and
// subscription definition, modulo their count), one byte whose low bit asks
// for a reply (else a push) and whose next bit a failed one, then the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "UKivTRItem.h"
#include "UKivTRStore.h"

namespace {

TTRItemList* gRequests = nullptr;
TTRItemList* gSubscriptions = nullptr;
std::vector<const TTRItem*> gDefinitions;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRequests = new TTRItemList;
    gSubscriptions = new TTRItemList;
    std::string error;
    if (!LoadTRDefinitions(KIV_SOURCE_DIR "/client/data/S9140_TR.xml", *gRequests, *gSubscriptions, error)) {
        std::fprintf(stderr, "TR definitions: %s\n", error.c_str());
        std::abort();
    }
    for (TTRItemList* list : {gRequests, gSubscriptions})
        for (int i = 0; i < list->Count(); ++i)
            gDefinitions.push_back(&list->Items(i));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kivfuzz::Input in(data, size);
    const TTRItem& definition = *gDefinitions[in.byte() % gDefinitions.size()];
    const std::uint8_t mode = in.byte();
    const auto record = in.rest();

    TTRItem item;
    item.Assign(definition);
    item.SvcType = (mode & 1) ? 4 : 5;
    item.RecvState = (mode & 2) ? -1 : 0;
    item.RecvBuffer().assign(record.begin(), record.end());
    const int decoded = item.MakeRecvData();
    if (decoded > static_cast<int>(record.size()))
        std::abort();  // more bytes decoded than came
    // What a caller reads next: every value, of every row.
    for (int i = 0; i < item.OutFieldList.Count(); ++i) {
        const TTRField& field = item.OutFieldList.Items(i);
        (void)field.AsInteger();
        (void)field.AsInt64();
        (void)field.AsDouble();
        (void)field.AsAnsiString();
    }
    for (int i = 0; i < item.OutArrayList.Count(); ++i) {
        const TTRFieldArray& array = item.OutArrayList.Items(i);
        for (int row = 0; row < array.RecordCount(); ++row) {
            (void)array.AsDouble(row);
            (void)array.AsAnsiString(row);
        }
    }
    return 0;
}
