#pragma once
// TR definitions and live TR records: the scalar and repeated fields of one
// TR, packing the input side into the request data and decoding the reply or
// push data into the output side.
//
// Values are UTF-8 text inside the program; the record bytes are code page
// 949 (text fields) and little-endian binary (numbers). A definition is never
// sent itself: callers clone it (Assign) and pack the clone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>

#include "UKivClassProp.h"
#include "UKivTRDef.h"

class TTRItem;

// The receive event of TR items and of the TR manager's OnRecvData.
using TOnRecvEvent = std::function<void(void* Sender, TTRItem* Item, const std::string& TrID,
                                        int SvcType, int ClientUse, int RecvState,
                                        const std::string& RecvMsg)>;

// What an item reads of the TR manager that owns it.
class TTRItemOwner {
public:
    virtual ~TTRItemOwner() = default;
    // Text fields are trimmed before packing.
    virtual bool UseTrim() const = 0;
    // The window that receives the reply notice, or 0.
    virtual std::int32_t GetTopParentHandle() const { return 0; }
    // Sends the reply notice (message 3025) to GetTopParentHandle().
    virtual void SendReplyNotice(int /*RecvState*/, const std::string& /*RecvMsg*/) {}
    // The communication client is done with a request's item: its reply or
    // time-out has been handed out.
    virtual void ReleaseItem(TTRItem* /*item*/) {}
    // Where the further bindings of a field (TargetList) start when they
    // have no start of their own, or nullptr.
    virtual QObject* BindingTarget() const { return nullptr; }
};

// Largest input record MakeSendData builds.
inline constexpr int kMaxSendData = 65540;
// Largest byte width of a text field.
inline constexpr int kMaxCharLength = 10001;

// Base of scalar and repeated fields.
class TTRFieldObject {
public:
    virtual ~TTRFieldObject() = default;

    TDataType DataType = dtChar;
    TDataKind DataKind = dkStr;
    std::string FieldName;
    int Length = 0;
    int FixedPos = 0;
    int DivValue = 1;
    std::vector<std::string> OptValue; // codes of a dkOpt field
    std::vector<std::string> OptDisp;  // display texts, parallel to OptValue
    // The property the field is bound to, both ways: packing takes the
    // value from it, decoding writes into it.
    TClassProp TargetProp;
    // Further properties that receive every decoded value.
    TClassPropList TargetList;

    TTRItem* Item() const { return FItem; }

    // Decodes the field from `data` (at least Length bytes) by its type and
    // kind into the text it shows.
    std::string DecodeText(const std::uint8_t* data) const;
    // Packs `value` at `data` (Length bytes, blank-filled by the caller).
    // Text is cut after its last whole character that fits.
    void EncodeText(const std::string& value, std::uint8_t* data, bool useTrim) const;

    // Hands a decoded text to the field's bindings.
    void DeliverToBindings(const std::string& text);

protected:
    void CopyDefinition(const TTRFieldObject& source);
    friend class TTRFieldList;
    friend class TTRFieldArrayList;
    TTRItem* FItem = nullptr;
};

// A scalar field.
class TTRField : public TTRFieldObject {
public:
    const std::string& Value() const { return FValue; }
    // Stores the text left-aligned and blank-padded to Length characters;
    // longer text is kept whole.
    void SetValue(std::string_view text);

    std::string AsString() const { return FValue; }
    std::string AsAnsiString() const; // the text in code page 949
    int AsInteger() const { return TextToInt(FValue); }
    std::int64_t AsInt64() const { return TextToInt64(FValue); }
    double AsDouble() const { return TextToFloat(FValue); }

    // Packs the field at Buff (see TTRFieldList::SendData).
    void SendData(std::uint8_t* Buff, bool useTrim);
    // Decodes the field from Buff (Length bytes) into Value; returns Length.
    int RecvData(const std::uint8_t* Buff);

    void Assign(const TTRField& source);

private:
    friend class TTRFieldList;
    std::string FValue;
};

// A repeated field: one text per row.
class TTRFieldArray : public TTRFieldObject {
public:
    std::vector<std::string> ValueList;
    int RecordCount() const { return static_cast<int>(ValueList.size()); }

    std::string AsString(int Row) const { return RecvData(Row); }
    std::string AsAnsiString(int Row) const;
    int AsInteger(int Row) const { return TextToInt(RecvData(Row)); }
    std::int64_t AsInt64(int Row) const { return TextToInt64(RecvData(Row)); }
    double AsDouble(int Row) const { return TextToFloat(RecvData(Row)); }

    // Receive direction: decodes one row value from Buff and appends it.
    void SendData(const std::uint8_t* Buff);
    // Send direction: the text of row Pos, empty when out of range.
    std::string RecvData(int Pos) const;

    void Assign(const TTRFieldArray& source);
};

// The scalar fields of one side (input or output), in record order.
class TTRFieldList {
public:
    explicit TTRFieldList(TTRItem* item = nullptr);
    TTRFieldList(const TTRFieldList&) = delete;
    TTRFieldList& operator=(const TTRFieldList&) = delete;

    TTRField& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TTRField& Items(int i) { return *FItems.at(i); }
    const TTRField& Items(int i) const { return *FItems.at(i); }

    // The byte size of the record: the sum of the fields' widths.
    int RecordSize() const;

    // The first field of that name; the list's spare field (which belongs to
    // no TR and whose values go nowhere) when none has it.
    TTRField& FindItem(std::string_view FieldName);

    // Packs every field at consecutive offsets of Buff (RecordSize bytes,
    // blank-filled); returns the bytes written. Sets the row count of the
    // input arrays when a dkCnt field is packed.
    int SendData(std::uint8_t* Buff, bool useTrim);
    // Decodes the fields from at most Length bytes; returns the bytes
    // consumed, or -1 when a field did not fit (later fields keep their old
    // values).
    int RecvData(int Length, const std::uint8_t* Buff);
    // Resets every field as if a record of one blank had been received.
    void DataClear();

    void Assign(const TTRFieldList& source);

private:
    TTRItem* FItem;
    std::vector<std::unique_ptr<TTRField>> FItems;
    TTRField FSpare;
};

// The repeated fields of one side; row r of every field is packed together.
class TTRFieldArrayList {
public:
    explicit TTRFieldArrayList(TTRItem* item = nullptr);
    TTRFieldArrayList(const TTRFieldArrayList&) = delete;
    TTRFieldArrayList& operator=(const TTRFieldArrayList&) = delete;

    TTRFieldArray& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TTRFieldArray& Items(int i) { return *FItems.at(i); }
    const TTRFieldArray& Items(int i) const { return *FItems.at(i); }

    // The shared table store (TKivShareDB) that received rows are copied to,
    // or nullptr.
    QPointer<QObject> DataSet;
    std::string TableName;      // table of the shared table store
    int RecordSize() const;     // byte size of one row
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int count) { FRecordCount = count; } // rows stay as they are
    // The whole rows the last decoded record carried: at most RecordCount,
    // however many rows the record's count field announced beyond its data.
    int RowsCarried() const { return FRowsCarried; }

    // The first array field of that name, or nullptr.
    TTRFieldArray* FindItem(std::string_view FieldName);

    // Packs RecordCount rows at Buff + Start as blank-padded text; returns the
    // offset after the last row.
    int SendData(int Start, std::uint8_t* Buff) const;
    // Decodes RecordCount rows from at most Length bytes; returns the bytes
    // consumed, or -1 when a field did not fit (what was decoded stays).
    int RecvData(int Length, const std::uint8_t* Buff);
    // Empties every field and sets RecordCount to 0.
    void DataClear();
    // Appends the decoded rows to the table TableName of the bound store,
    // each array field's text into the table field its TargetProp's
    // PropName names. Nothing without a store or such a table.
    void CopyRowsToStore();

    void Assign(const TTRFieldArrayList& source);

private:
    TTRItem* FItem;
    friend class TTRItem;
    std::vector<std::unique_ptr<TTRFieldArray>> FItems;
    int FRecordCount = 0;
    int FRowsCarried = 0;
};

// One TR: a definition or a live instance.
class TTRItem {
public:
    explicit TTRItem(TTRItemOwner* owner = nullptr);
    TTRItem(const TTRItem&) = delete;
    TTRItem& operator=(const TTRItem&) = delete;

    TTRFieldList InFieldList{this};
    TTRFieldList OutFieldList{this};
    TTRFieldArrayList InArrayList{this};
    TTRFieldArrayList OutArrayList{this};

    int Server = 0;
    std::string TRID;
    std::string TRName;
    int SvcType = 0;   // 0 in definitions; 4 after a reply, 5 after a push
    int Serial = 0;    // not used
    int ClientUse = 0;
    int RecvState = 0; // 0 success; else the server's result code or -1
    std::string RecvMsg;
    std::string Section;
    TOnRecvEvent SetRecvData; // the receive event

    const std::string& Subject() const { return FSubject; }
    // Stores the text left-aligned, blank-padded to 32 characters.
    void SetSubject(std::string_view text);

    TTRItemOwner* Owner() const { return FOwner; }
    void SetOwner(TTRItemOwner* owner) { FOwner = owner; }

    TTRField& InFieldByName(std::string_view FieldName) { return InFieldList.FindItem(FieldName); }
    TTRField& OutFieldByName(std::string_view FieldName) { return OutFieldList.FindItem(FieldName); }
    TTRFieldArray* InArrayByName(std::string_view FieldName) { return InArrayList.FindItem(FieldName); }
    TTRFieldArray* OutArrayByName(std::string_view FieldName) { return OutArrayList.FindItem(FieldName); }

    // Packs the input side into a new send buffer; returns its length, or 0
    // (keeping the previous buffer) when the record would be empty or larger
    // than kMaxSendData bytes.
    int MakeSendData();
    const std::vector<std::uint8_t>& SendBuffer() const { return FSendBuf; }
    int SendLength() const { return static_cast<int>(FSendBuf.size()); }

    // The receive buffer the communication client fills before MakeRecvData.
    std::vector<std::uint8_t>& RecvBuffer() { return FRecvBuf; }
    // Decodes the receive buffer into the output side and fires the receive
    // event; returns the bytes decoded, or -1 when the data were short.
    int MakeRecvData();

    // A clone of Source: everything but Serial and the buffers.
    void Assign(const TTRItem& Source);
    std::unique_ptr<TTRItem> Clone() const;

    std::int32_t GetTopParentHandle() const { return FOwner ? FOwner->GetTopParentHandle() : 0; }

private:
    TTRItemOwner* FOwner;
    std::string FSubject;
    std::vector<std::uint8_t> FSendBuf;
    std::vector<std::uint8_t> FRecvBuf;
};

// The TR items of one catalogue list, owned by the list.
class TTRItemList {
public:
    explicit TTRItemList(TTRItemOwner* owner = nullptr) : FOwner(owner) {}

    TTRItemOwner* Owner() const { return FOwner; }
    TTRItemList(const TTRItemList&) = delete;
    TTRItemList& operator=(const TTRItemList&) = delete;

    // The receive event new items get.
    TOnRecvEvent OnRecvData;

    // A new item linked to the list's owner, whose receive event is
    // OnRecvData at this moment.
    TTRItem& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TTRItem& Items(int i) { return *FItems.at(i); }
    const TTRItem& Items(int i) const { return *FItems.at(i); }
    int IndexOf(const TTRItem* item) const;
    // Removes and frees the item; false when it is not in the list.
    bool Remove(const TTRItem* item);
    void Clear() { FItems.clear(); }

    // Seq < 0: the first item with that TR id; 0 <= Seq < Count: the item at
    // Seq whatever its id; otherwise nullptr.
    TTRItem* FindTRItem(std::string_view TRID, int Seq = -1);
    // The first item with that TR id whose subject without surrounding blanks
    // equals Subject (Subject itself is taken as given).
    TTRItem* FindTRItem(std::string_view TRID, std::string_view Subject);

private:
    TTRItemOwner* FOwner;
    std::vector<std::unique_ptr<TTRItem>> FItems;
};
