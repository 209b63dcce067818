/*
 * Packs TR input records and decodes reply or push records into the output side. MakeSendData
 * packs the input scalars through TTRFieldList::SendData, encoding each field at consecutive
 * offsets, then appends the input array rows as fixed-width text. MakeRecvData decodes the output
 * scalars first, because a dkCnt field among them sets the row count that the output arrays then
 * decode, and it copies those rows to a shared table store. Array fields name their directions the
 * other way round: TTRFieldArray::SendData appends a decoded row, and RecvData returns a row for
 * packing. Fields reach their item through FItem, which only the lists' Add sets.
 */
#include "UKivTRItem.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "UKivShareDB.h"
#include "platform/text.h"

namespace text = platform::text;

namespace {

// Assembles the bytes from the highest address down, so p[0] is least significant. Below 8 bytes
// the top bit is copied upward; for example, FF FF FF FF over 4 bytes gives -1.
std::int64_t readLittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (bytes < 8 && (v >> (bytes * 8 - 1)) & 1) // sign-extend
        v |= ~std::uint64_t(0) << (bytes * 8);
    return static_cast<std::int64_t>(v);
}

// Writes the low `bytes` bytes of v little-endian, at most `room` of them.
void writeLittleEndian(std::uint8_t* p, std::uint64_t v, int bytes, int room)
{
    // room is the field's Length, so a dtInt declared 2 bytes wide receives only the low 2 bytes
    // of the value.
    const int n = std::min(bytes, room);
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

double readDouble(const std::uint8_t* p)
{
    // The 8 bytes are reinterpreted as a double by memcpy instead of a pointer cast.
    const auto bits = static_cast<std::uint64_t>(readLittleEndian(p, 8));
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void writeDouble(std::uint8_t* p, double v, int room)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    writeLittleEndian(p, bits, 8, room);
}

// Copies the text as CP949 into the field, cut after its last whole
// character that fits; the rest of the field keeps its bytes.
void copyText(std::uint8_t* field, int width, std::string_view utf8)
{
    if (width <= 0)
        return;
    // The text is converted first so that width counts CP949 bytes: a Hangul syllable takes 3
    // bytes in UTF-8 but 2 here.
    const std::string bytes = text::utf8ToCp949(utf8);
    const std::size_t n = text::cp949Boundary(bytes, static_cast<std::size_t>(width));
    std::memcpy(field, bytes.data(), n);
}

} // namespace

// ---------------------------------------------------------------------------
// TTRFieldObject

void TTRFieldObject::CopyDefinition(const TTRFieldObject& source)
{
    // FItem and the value are not copied, so a field copied into another list keeps pointing at
    // its own item.
    DataType = source.DataType;
    DataKind = source.DataKind;
    FieldName = source.FieldName;
    Length = source.Length;
    FixedPos = source.FixedPos;
    DivValue = source.DivValue;
    OptValue = source.OptValue;
    OptDisp = source.OptDisp;
    TargetProp.Assign(source.TargetProp);
    TargetList.Assign(source.TargetList);
}

void TTRFieldObject::DeliverToBindings(const std::string& text)
{
    // TargetProp always receives the text. TargetList takes the owner's BindingTarget only while
    // it has no ParentWindow, and it keeps that start once it is set.
    TargetProp.SetData(text);
    if (TargetList.Count() == 0)
        return;
    if (!TargetList.ParentWindow && FItem && FItem->Owner())
        TargetList.ParentWindow = FItem->Owner()->BindingTarget();
    TargetList.SetData(text);
}

std::string TTRFieldObject::DecodeText(const std::uint8_t* data) const
{
    const auto number = [this](double v) {
        // A DivValue of 0 counts as 1. For example, raw 12345 with DivValue 100 and FixedPos 2 is
        // shown as 123.45 with two decimals.
        return text::formatFixed(FixedPos, v / (DivValue != 0 ? DivValue : 1));
    };
    const auto display = [this](std::size_t i) {
        return i < OptDisp.size() ? OptDisp[i] : std::string();
    };

    switch (DataType) {
    case dtChar: {
        // The clamp keeps a negative or oversized Length from reading outside 0..kMaxCharLength
        // bytes.
        const int width = std::clamp(Length, 0, kMaxCharLength);
        const std::string bytes =
            text::trimField(std::string_view(reinterpret_cast<const char*>(data), width));
        switch (DataKind) {
        case dkInt:
        case dkCnt:
            return std::to_string(TextToInt(bytes));
        case dkFlt:
            return number(TextToFloat(bytes));
        case dkOpt: {
            const std::string value = text::cp949ToUtf8(bytes);
            // Codes are compared with the UTF-8 form of the trimmed bytes. An unmatched code is
            // shown as it is, and a code with no display text at its index is shown empty.
            for (std::size_t i = 0; i < OptValue.size(); ++i)
                if (OptValue[i] == value)
                    return display(i);
            return value;
        }
        case dkUtf:
            // The bytes are UTF-8; what code page 949 cannot hold is lost.
            return text::cp949ToUtf8(text::utf8ToCp949(bytes));
        default:
            return text::cp949ToUtf8(bytes);
        }
    }
    case dtInt:
    case dtLong: {
        // dtLong reads the same 4 signed bytes as dtInt.
        const auto v = static_cast<std::int32_t>(readLittleEndian(data, 4));
        switch (DataKind) {
        case dkInt:
        case dkCnt:
            return std::to_string(v);
        case dkFlt:
            return number(v);
        case dkOpt:
            for (std::size_t i = 0; i < OptValue.size(); ++i)
                if (TextToInt(OptValue[i], -999) == v)
                    return display(i);
            return {};
        default:
            return {};
        }
    }
    case dtLongLong: {
        const std::int64_t v = readLittleEndian(data, 8);
        switch (DataKind) {
        case dkInt:
        case dkCnt:
            return std::to_string(v);
        case dkFlt:
            return number(static_cast<double>(v));
        default:
            return {};
        }
    }
    case dtFloat:
    case dtDouble:
        // dtFloat is also read as an 8-byte double.
        return DataKind == dkFlt ? number(readDouble(data)) : std::string();
    case dtNone:
        return {};
    }
    return {};
}

void TTRFieldObject::EncodeText(const std::string& value, std::uint8_t* data, bool useTrim) const
{
    if (Length <= 0)
        return;
    // dkAtr overrides the type: only the first byte is set, and the other Length-1 bytes keep the
    // caller's fill.
    if (DataKind == dkAtr) {
        data[0] = 0x1C;
        return;
    }
    // Numbers are always parsed from the trimmed text because the parsers skip no blanks; only
    // text fields follow useTrim.
    const std::string_view trimmed = TrimText(value);
    switch (DataType) {
    case dtChar:
        copyText(data, Length, useTrim ? trimmed : std::string_view(value));
        break;
    case dtInt:
    case dtLong:
        // A negative value keeps its two's-complement bytes through the unsigned cast, so -1
        // writes FF FF FF FF. Text that is not an integer writes 0.
        writeLittleEndian(data, static_cast<std::uint32_t>(TextToInt(trimmed)), 4, Length);
        break;
    case dtLongLong:
        writeLittleEndian(data, static_cast<std::uint64_t>(TextToInt64(trimmed)), 8, Length);
        break;
    case dtFloat:
    case dtDouble:
        writeDouble(data, TextToFloat(trimmed), Length);
        break;
    case dtNone:
        break;
    }
}

// ---------------------------------------------------------------------------
// TTRField

void TTRField::SetValue(std::string_view text)
{
    // A negative Length counts as 0, so nothing is padded.
    FValue = PadRight(text, static_cast<std::size_t>(std::max(Length, 0)));
}

std::string TTRField::AsAnsiString() const { return text::utf8ToCp949(FValue); }

void TTRField::SendData(std::uint8_t* Buff, bool useTrim)
{
    // A value equal to an OptValue code is replaced, in FValue itself, by the display text at that
    // index. EncodeText then packs that text, and a later Value() returns it.
    if (DataKind == dkOpt) {
        for (std::size_t i = 0; i < OptValue.size(); ++i) {
            if (OptValue[i] == FValue) {
                FValue = i < OptDisp.size() ? OptDisp[i] : std::string();
                break;
            }
        }
    }
    EncodeText(FValue, Buff, useTrim);
}

int TTRField::RecvData(const std::uint8_t* Buff)
{
    FValue = DecodeText(Buff);
    // Returns the declared Length even when it is negative; the list advances by max(Length, 0)
    // itself.
    return Length;
}

void TTRField::Assign(const TTRField& source)
{
    CopyDefinition(source);
    FValue = source.FValue;
}

// ---------------------------------------------------------------------------
// TTRFieldArray

std::string TTRFieldArray::AsAnsiString(int Row) const { return text::utf8ToCp949(RecvData(Row)); }

// Rows accumulate by appending until TTRFieldArrayList::RecvData or DataClear empties ValueList.
void TTRFieldArray::SendData(const std::uint8_t* Buff) { ValueList.push_back(DecodeText(Buff)); }

std::string TTRFieldArray::RecvData(int Pos) const
{
    if (Pos < 0 || Pos >= RecordCount())
        return {};
    return ValueList[static_cast<std::size_t>(Pos)];
}

void TTRFieldArray::Assign(const TTRFieldArray& source)
{
    CopyDefinition(source);
    ValueList = source.ValueList;
}

// ---------------------------------------------------------------------------
// TTRFieldList

TTRFieldList::TTRFieldList(TTRItem* item) : FItem(item) {}

TTRField& TTRFieldList::Add()
{
    FItems.push_back(std::make_unique<TTRField>());
    // The link to the item is what the dkCnt row-count handling and DeliverToBindings rely on.
    FItems.back()->FItem = FItem;
    return *FItems.back();
}

int TTRFieldList::RecordSize() const
{
    int size = 0;
    for (const auto& f : FItems)
        size += std::max(f->Length, 0);
    return size;
}

TTRField& TTRFieldList::FindItem(std::string_view FieldName)
{
    // The match is exact and case-sensitive; of duplicate names, the first wins.
    for (auto& f : FItems)
        if (f->FieldName == FieldName)
            return *f;
    // A fresh spare on every miss, so that nothing set on it is seen later.
    FSpare = TTRField();
    // The returned reference is reset by the next miss, so a value set on it lasts only until
    // then.
    return FSpare;
}

int TTRFieldList::SendData(std::uint8_t* Buff, bool useTrim)
{
    int offset = 0;
    for (auto& f : FItems) {
        // A bound field takes its value from the property first.
        if (!f->TargetProp.Control.empty())
            f->SetValue(f->TargetProp.GetData(f->Length, f->FixedPos));
        f->SendData(Buff + offset, useTrim);
        if (f->DataKind == dkCnt && FItem)
            FItem->InArrayList.SetRecordCount(TextToInt(TrimText(f->Value())));
        offset += std::max(f->Length, 0);
    }
    return offset;
}

int TTRFieldList::RecvData(int Length, const std::uint8_t* Buff)
{
    int offset = 0;
    for (auto& f : FItems) {
        const int width = std::max(f->Length, 0);
        // Decoding stops at a field that runs past Length; the earlier fields have already been
        // decoded and delivered.
        if (offset + width > Length)
            return -1;
        f->RecvData(Buff + offset);
        f->DeliverToBindings(f->Value());
        if (f->DataKind == dkCnt && FItem) {
            TTRFieldArrayList& arrays =
                this == &FItem->InFieldList ? FItem->InArrayList : FItem->OutArrayList;
            // Unlike SendData there is no trim, since DecodeText already yields plain integer text
            // for dkCnt.
            arrays.SetRecordCount(TextToInt(f->Value()));
        }
        offset += width;
    }
    return offset;
}

void TTRFieldList::DataClear()
{
    for (auto& f : FItems) {
        if (f->DataType == dtChar && f->Length > 0) {
            // Text fields are decoded from a blank followed by zero bytes, so their value follows
            // their kind as for a blank reply; other types are simply emptied. Bindings are not
            // updated.
            std::vector<std::uint8_t> blank(static_cast<std::size_t>(f->Length), 0);
            blank[0] = ' ';
            f->RecvData(blank.data());
        } else {
            f->FValue.clear();
        }
    }
}

void TTRFieldList::Assign(const TTRFieldList& source)
{
    // The old fields are freed first, and each copy is made through Add so it links to this list's
    // item, not the source's.
    FItems.clear();
    for (const auto& f : source.FItems)
        Add().Assign(*f);
}

// ---------------------------------------------------------------------------
// TTRFieldArrayList

TTRFieldArrayList::TTRFieldArrayList(TTRItem* item) : FItem(item) {}

TTRFieldArray& TTRFieldArrayList::Add()
{
    FItems.push_back(std::make_unique<TTRFieldArray>());
    FItems.back()->FItem = FItem;
    return *FItems.back();
}

int TTRFieldArrayList::RecordSize() const
{
    int size = 0;
    for (const auto& f : FItems)
        size += std::max(f->Length, 0);
    return size;
}

TTRFieldArray* TTRFieldArrayList::FindItem(std::string_view FieldName)
{
    for (auto& f : FItems)
        if (f->FieldName == FieldName)
            return f.get();
    return nullptr;
}

// Rows are laid out row-major, each row holding its fields in list order. Buff must hold Start +
// RecordSize × RecordCount bytes.
int TTRFieldArrayList::SendData(int Start, std::uint8_t* Buff) const
{
    int offset = Start;
    for (int r = 0; r < FRecordCount; ++r) {
        for (const auto& f : FItems) {
            const int width = std::max(f->Length, 0);
            // Rows always travel as blank-padded text, whatever the type.
            text::fillFixed(std::span<char>(reinterpret_cast<char*>(Buff + offset), width),
                            f->RecvData(r));
            offset += width;
        }
    }
    return offset;
}

int TTRFieldArrayList::RecvData(int Length, const std::uint8_t* Buff)
{
    for (auto& f : FItems)
        f->ValueList.clear();
    FRowsCarried = 0;
    // Rows of no width would never use up the data.
    const int rowSize = RecordSize();
    // Returns 0 without decoding when no field has width; RecordCount is left as it is.
    if (rowSize <= 0)
        return 0;
    // For example, a count of 10, 250 bytes of data and 30-byte rows give 8 carried rows.
    FRowsCarried = std::clamp(FRecordCount, 0, std::max(Length, 0) / rowSize);
    int offset = 0;
    // The loop still walks all RecordCount rows. A short record therefore returns -1 after
    // decoding every whole row and the leading fields of the partial one.
    for (int r = 0; r < FRecordCount; ++r) {
        for (auto& f : FItems) {
            const int width = std::max(f->Length, 0);
            if (offset + width > Length)
                return -1;
            f->SendData(Buff + offset);
            offset += width;
        }
    }
    return offset;
}

void TTRFieldArrayList::DataClear()
{
    FRecordCount = 0;
    FRowsCarried = 0;
    for (auto& f : FItems)
        f->ValueList.clear();
}

void TTRFieldArrayList::CopyRowsToStore()
{
    // qobject_cast yields nullptr when DataSet is empty, has been destroyed or is not a
    // TKivShareDB.
    auto* store = qobject_cast<TKivShareDB*>(DataSet.data());
    TShareTableItem* table = store ? store->Find(TableName) : nullptr;
    if (!table)
        return;
    std::size_t rows = 0;
    // The row count is the longest ValueList. Shorter fields write empty text for their missing
    // rows, and fields whose PropName names no column are skipped.
    for (const auto& f : FItems)
        rows = std::max(rows, f->ValueList.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const int record = table->AppendRecord();
        for (const auto& f : FItems) {
            if (TShareFieldItem* column = table->Fields.Find(f->TargetProp.PropName))
                column->SetRecordValue(record, f->RecvData(static_cast<int>(r)));
        }
    }
}

void TTRFieldArrayList::Assign(const TTRFieldArrayList& source)
{
    FItems.clear();
    for (const auto& f : source.FItems)
        Add().Assign(*f);
    FRecordCount = source.FRecordCount;
    FRowsCarried = source.FRowsCarried;
    // The store is shared through the QPointer, not duplicated.
    DataSet = source.DataSet;
    // The table goes with the store: a live clone is what receives the rows.
    TableName = source.TableName;
}

// ---------------------------------------------------------------------------
// TTRItem

TTRItem::TTRItem(TTRItemOwner* owner) : FOwner(owner) {}

void TTRItem::SetSubject(std::string_view text) { FSubject = PadRight(text, 32); }

int TTRItem::MakeSendData()
{
    const int scalarSize = InFieldList.RecordSize();
    // A scalar part already too large returns 0 before anything is allocated, leaving the previous
    // buffer in place.
    if (scalarSize > kMaxSendData)
        return 0;
    const bool useTrim = FOwner && FOwner->UseTrim();
    // The buffer starts blank-filled, as EncodeText expects, so text fields shorter than their
    // width end in blanks.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(scalarSize), ' ');
    InFieldList.SendData(buffer.data(), useTrim);
    // The row count may have been set by a dkCnt field just packed: the
    // buffer is sized only now.
    const std::int64_t rows = std::max(InArrayList.RecordCount(), 0);
    // The arithmetic is 64-bit so a huge row count cannot overflow before the limit check; for
    // example, 20 scalar bytes plus 3 rows of 30 bytes give 110.
    const std::int64_t size = scalarSize + std::int64_t(InArrayList.RecordSize()) * rows;
    if (size <= 0 || size > kMaxSendData)
        return 0;
    buffer.resize(static_cast<std::size_t>(size), ' ');
    InArrayList.SendData(scalarSize, buffer.data());
    FSendBuf = std::move(buffer);
    return static_cast<int>(FSendBuf.size());
}

int TTRItem::MakeRecvData()
{
    int result = 0;
    // A failed reply clears both output sides instead of decoding, and the receive event below
    // still fires.
    if (RecvState != 0) {
        OutFieldList.DataClear();
        OutArrayList.DataClear();
    } else {
        const int total = static_cast<int>(FRecvBuf.size());
        // Reset here so that a record without row data reports 0 carried rows while the arrays
        // keep their previous rows.
        OutArrayList.FRowsCarried = 0;
        const int scalar = OutFieldList.RecvData(total, FRecvBuf.data());
        if (scalar < 0) {
            result = -1;
        } else if (scalar >= total) {
            result = scalar; // no row data: the arrays keep their rows
        } else {
            const int rows = OutArrayList.RecvData(total - scalar, FRecvBuf.data() + scalar);
            result = rows < 0 ? -1 : scalar + rows;
            // Runs even when row decoding returned -1, so rows decoded before the shortfall still
            // reach the store.
            OutArrayList.CopyRowsToStore();
        }
    }

    // The handler may replace the event while it runs.
    const TOnRecvEvent event = SetRecvData;
    if (event)
        event(this, this, TRID, SvcType, 0, RecvState, RecvMsg);
    // The reply notice goes only after a reply (SvcType 4), and only when the owner reports a top
    // window.
    if (SvcType == 4 && FOwner && FOwner->GetTopParentHandle() != 0)
        FOwner->SendReplyNotice(RecvState, RecvMsg);
    return result;
}

void TTRItem::Assign(const TTRItem& Source)
{
    if (&Source == this)
        return;
    FOwner = Source.FOwner;
    Server = Source.Server;
    SvcType = Source.SvcType;
    RecvState = Source.RecvState;
    TRID = Source.TRID;
    FSubject = Source.FSubject;
    RecvMsg = Source.RecvMsg;
    Section = Source.Section;
    TRName = Source.TRName;
    ClientUse = Source.ClientUse;
    SetRecvData = Source.SetRecvData;
    // Each list's Assign rebuilds its fields through Add, so the cloned fields point at this item
    // and its arrays.
    InFieldList.Assign(Source.InFieldList);
    OutFieldList.Assign(Source.OutFieldList);
    InArrayList.Assign(Source.InArrayList);
    OutArrayList.Assign(Source.OutArrayList);
}

std::unique_ptr<TTRItem> TTRItem::Clone() const
{
    auto item = std::make_unique<TTRItem>(FOwner);
    item->Assign(*this);
    return item;
}

// ---------------------------------------------------------------------------
// TTRItemList

TTRItem& TTRItemList::Add()
{
    FItems.push_back(std::make_unique<TTRItem>(FOwner));
    // The event is copied now, so later changes to OnRecvData do not reach items already added.
    FItems.back()->SetRecvData = OnRecvData;
    return *FItems.back();
}

int TTRItemList::IndexOf(const TTRItem* item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

bool TTRItemList::Remove(const TTRItem* item)
{
    const int i = IndexOf(item);
    if (i < 0)
        return false;
    // Erasing the unique_ptr frees the item, and any pointer the caller still holds to it dangles.
    FItems.erase(FItems.begin() + i);
    return true;
}

TTRItem* TTRItemList::FindTRItem(std::string_view TRID, int Seq)
{
    if (Seq < 0) {
        for (auto& item : FItems)
            if (item->TRID == TRID)
                return item.get();
        return nullptr;
    }
    // With Seq at 0 or above, TRID is not compared at all.
    return Seq < Count() ? FItems[static_cast<std::size_t>(Seq)].get() : nullptr;
}

TTRItem* TTRItemList::FindTRItem(std::string_view TRID, std::string_view Subject)
{
    for (auto& item : FItems)
        if (item->TRID == TRID && TrimText(item->Subject()) == Subject)
            return item.get();
    return nullptr;
}
