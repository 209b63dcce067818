/*
 * Parses TR definition XML with pugixml into TTRItem objects and appends them to a request list
 * and a subscription list. Parsing runs downward: load finds root, readList walks the TRItem
 * elements, readItem reads item attributes and hands each list element to readFieldList or
 * readArrayList, and those call readField for each Field, which reads Opt, TargetProp and Target
 * children through readBinding. Any failed check throws ParseError with an element path built by
 * where. load catches it and turns it into the error string. Both lists are parsed into separate
 * items before either target list is touched.
 */
#include "UKivTRStore.h"

#include <pugixml.hpp>

#include "platform/xml_file.h"

#include <vector>

namespace {

// Thrown only through fail and caught only in load, so no exception of this type leaves the file.
struct ParseError {
    std::string message;
};

// Climbs from node through its element parents and stops at the document node, which is not an
// element, so a path looks like "root/RQList/TRItem[TRN03001]/InFieldList/Field[시장]".
std::string where(const pugi::xml_node& node)
{
    std::string path;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        std::string step = n.name();
        // as_string(nullptr) yields nullptr for a missing attribute, so a bracket is added only
        // when the attribute exists. TRID takes precedence over FieldName.
        if (const char* id = n.attribute("TRID").as_string(nullptr))
            step += std::string("[") + id + "]";
        else if (const char* name = n.attribute("FieldName").as_string(nullptr))
            step += std::string("[") + name + "]";
        // Each step is prepended because the walk goes upward.
        path = path.empty() ? step : step + "/" + path;
    }
    return path;
}

// [[noreturn]] lets callers use fail as the last statement of a branch without a return after it.
[[noreturn]] void fail(const pugi::xml_node& node, const std::string& what)
{
    throw ParseError{where(node) + ": " + what};
}

// A missing attribute gives def, or fails when required. A present attribute must be a whole
// number.
int intAttribute(const pugi::xml_node& node, const char* name, int def, bool required = false)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        if (required)
            fail(node, std::string(name) + " 값이 없습니다");
        return def;
    }
    const std::string text = a.value();
    // For "12", both calls return 12. For "ab", they return 0 and 1, so the mismatch detects text
    // that is not a number.
    const int value = TextToInt(text, 0);
    if (TextToInt(text, 1) != value) // not a number: the two defaults differ
        fail(node, std::string(name) + " 값이 숫자가 아닙니다: " + text);
    return value;
}

// The byte width a field of this type must have, or 0 when it may vary.
int requiredWidth(TDataType type)
{
    // readField rejects a Length that differs from this width: a dtDouble field with Length 4
    // fails, and a dtLong field with Length 8 fails.
    switch (type) {
    case dtInt:
    case dtLong:
        return 4;
    case dtLongLong:
    case dtFloat:
    case dtDouble:
        return 8;
    default:
        return 0;
    }
}

// Control and PropName are always overwritten. PropType changes only when the attribute is
// present, so an absent attribute keeps the binding's current kind.
void readBinding(const pugi::xml_node& node, TClassProp& binding)
{
    binding.Control = node.attribute("Control").value();
    binding.PropName = node.attribute("PropName").value();
    if (const pugi::xml_attribute type = node.attribute("PropType")) {
        const auto kind = TypeKindFromName(type.value());
        if (!kind)
            fail(node, std::string("알 수 없는 PropType입니다: ") + type.value());
        binding.PropType = *kind;
    }
}

// `start` is the component the bindings' paths start from (the owner of the
// TR manager the definitions are for), or nullptr.
void readField(const pugi::xml_node& node, TTRFieldObject& field, QObject* start)
{
    field.FieldName = node.attribute("FieldName").value();
    const auto type = DataTypeFromName(node.attribute("DataType").value());
    if (!type)
        fail(node, std::string("알 수 없는 DataType입니다: ") + node.attribute("DataType").value());
    const auto kind = DataKindFromName(node.attribute("DataKind").value());
    if (!kind)
        fail(node, std::string("알 수 없는 DataKind입니다: ") + node.attribute("DataKind").value());
    field.DataType = *type;
    field.DataKind = *kind;
    // Length is required. FixedPos defaults to 0 and DivValue to 1.
    field.Length = intAttribute(node, "Length", 0, true);
    field.FixedPos = intAttribute(node, "FixedPos", 0);
    field.DivValue = intAttribute(node, "DivValue", 1);

    // The checks run in this order, so a bad width reports the type rule before the general one. A
    // dtChar field with Length 0 gets the dtChar range message, not "Length는 1 이상".
    const int width = requiredWidth(field.DataType);
    if (width != 0 && field.Length != width)
        fail(node, std::string(DataTypeName(field.DataType)) + "의 Length는 " + std::to_string(width) +
                       "이어야 합니다");
    if (field.DataType == dtChar && (field.Length < 1 || field.Length > kMaxCharLength))
        fail(node, "dtChar의 Length는 1에서 " + std::to_string(kMaxCharLength) + " 사이여야 합니다");
    if (field.Length < 1)
        fail(node, "Length는 1 이상이어야 합니다");
    // Only zero is rejected here; negative DivValue values pass.
    if (field.DivValue == 0)
        fail(node, "DivValue는 0일 수 없습니다");

    // Text and comment nodes are skipped. Any element other than Opt, TargetProp or Target fails.
    // Each Opt adds one entry to both OptValue and OptDisp, so the two stay index-aligned. A
    // second TargetProp overwrites the first, while each Target appends a new binding.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "Opt") {
            field.OptValue.emplace_back(child.attribute("Value").value());
            field.OptDisp.emplace_back(child.attribute("Disp").value());
        } else if (name == "TargetProp") {
            readBinding(child, field.TargetProp);
            // Only the TargetProp binding gets start as its ParentWindow; Target bindings are left
            // as readBinding set them.
            field.TargetProp.ParentWindow = start;
        } else if (name == "Target") {
            readBinding(child, field.TargetList.Add());
        } else {
            fail(child, "여기에 올 수 없는 항목입니다");
        }
    }
}

// RecordSize is optional. When present, it must be a number equal to the list's computed size: an
// InFieldList with RecordSize 52 needs its fields' widths to add up to 52.
void checkRecordSize(const pugi::xml_node& node, int actual)
{
    if (node.attribute("RecordSize") && intAttribute(node, "RecordSize", 0) != actual)
        fail(node, "RecordSize " + std::string(node.attribute("RecordSize").value()) +
                       "이(가) 필드 길이의 합 " + std::to_string(actual) + "과(와) 다릅니다");
}

void readFieldList(const pugi::xml_node& node, TTRFieldList& list, QObject* start)
{
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) != "Field")
            fail(child, "여기에 올 수 없는 항목입니다");
        TTRField& field = list.Add();
        readField(child, field, start);
        // The Value attribute is applied after readField, so the field already has its type and
        // Length. This happens only in scalar field lists; readArrayList ignores Value.
        if (const pugi::xml_attribute value = child.attribute("Value"))
            field.SetValue(value.value());
    }
    // The size is checked after every field has been added.
    checkRecordSize(node, list.RecordSize());
}

void readArrayList(const pugi::xml_node& node, TTRFieldArrayList& list, QObject* start)
{
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) != "Field")
            fail(child, "여기에 올 수 없는 항목입니다");
        readField(child, list.Add(), start);
    }
    checkRecordSize(node, list.RecordSize());
    // RecordCount defaults to 0 when absent.
    list.SetRecordCount(intAttribute(node, "RecordCount", 0));
    list.TableName = node.attribute("TableName").value();
    if (const pugi::xml_attribute name = node.attribute("DataSet")) {
        // findChild searches start's descendants recursively by object name. Without a start
        // object, any DataSet attribute fails.
        list.DataSet = start ? start->findChild<QObject*>(QString::fromUtf8(name.value())) : nullptr;
        if (!list.DataSet)
            fail(node, std::string("알 수 없는 DataSet입니다: ") + name.value());
    }
}

// TRID must be non-empty and Server is required. Subject goes through SetSubject only when the
// attribute exists. Other attributes fall back to 0 or empty.
std::unique_ptr<TTRItem> readItem(const pugi::xml_node& node, QObject* start)
{
    auto item = std::make_unique<TTRItem>();
    item->TRID = node.attribute("TRID").value();
    if (item->TRID.empty())
        fail(node, "TRID 값이 없습니다");
    item->Server = intAttribute(node, "Server", 0, true);
    item->TRName = node.attribute("TRName").value();
    item->SvcType = intAttribute(node, "SvcType", 0);
    item->Serial = intAttribute(node, "Serial", 0);
    item->ClientUse = intAttribute(node, "ClientUse", 0);
    item->RecvState = intAttribute(node, "RecvState", 0);
    if (const pugi::xml_attribute subject = node.attribute("Subject"))
        item->SetSubject(subject.value());
    item->RecvMsg = node.attribute("RecvMsg").value();
    item->Section = node.attribute("Section").value();

    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "InFieldList")
            readFieldList(child, item->InFieldList, start);
        else if (name == "OutFieldList")
            readFieldList(child, item->OutFieldList, start);
        else if (name == "InArrayList")
            readArrayList(child, item->InArrayList, start);
        else if (name == "OutArrayList")
            readArrayList(child, item->OutArrayList, start);
        else
            fail(child, "여기에 올 수 없는 항목입니다");
    }
    return item;
}

// root.child on a missing name returns a null node whose child range is empty, so an absent RQList
// or SBList yields no items rather than an error. Only the first element with that name is read.
std::vector<std::unique_ptr<TTRItem>> readList(const pugi::xml_node& root, const char* name, QObject* start)
{
    std::vector<std::unique_ptr<TTRItem>> items;
    const pugi::xml_node list = root.child(name);
    for (const pugi::xml_node& child : list.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) != "TRItem")
            fail(child, "여기에 올 수 없는 항목입니다");
        items.push_back(readItem(child, start));
    }
    return items;
}

// list.Add() gives an item already linked to the list's owner and receive handler. Assign copies
// the parsed item over it, so the owner and SetRecvData are saved before it and restored after.
// Serial is copied explicitly to keep the file's value.
void append(TTRItemList& list, const std::vector<std::unique_ptr<TTRItem>>& items)
{
    for (const auto& source : items) {
        TTRItem& item = list.Add();
        TTRItemOwner* const owner = item.Owner();
        const TOnRecvEvent event = item.SetRecvData;
        item.Assign(*source);
        item.Serial = source->Serial;
        item.SetOwner(owner);
        item.SetRecvData = event;
    }
}

bool load(const pugi::xml_document& doc, TTRItemList& RQList, TTRItemList& SBList,
          std::string& error)
{
    const pugi::xml_node root = doc.child("root");
    if (!root) {
        error = "최상위 항목 root가 없습니다";
        return false;
    }
    try {
        // The binding start comes from RQList's owner alone and is used for both lists.
        QObject* const start = RQList.Owner() ? RQList.Owner()->BindingTarget() : nullptr;
        // Both lists are fully parsed before either append, so a failure in SBList also leaves
        // RQList unchanged.
        const auto rq = readList(root, "RQList", start);
        const auto sb = readList(root, "SBList", start);
        append(RQList, rq);
        append(SBList, sb);
    } catch (const ParseError& e) {
        error = e.message;
        return false;
    }
    // On success the error string is emptied, so it never carries text from an earlier failed
    // call.
    error.clear();
    return true;
}

} // namespace

bool LoadTRDefinitions(const std::filesystem::path& file, TTRItemList& RQList,
                       TTRItemList& SBList, std::string& error)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    if (!parsed) {
        // Both XML syntax errors and validation errors are prefixed with the file path.
        error = file.string() + ": " + platform::file::parseCauseText(parsed);
        return false;
    }
    if (!load(doc, RQList, SBList, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool LoadTRDefinitionsFromText(std::string_view xml, TTRItemList& RQList, TTRItemList& SBList,
                               std::string& error)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        // Unlike the file version, errors carry no location prefix beyond the element path.
        error = platform::file::parseCauseText(parsed);
        return false;
    }
    return load(doc, RQList, SBList, error);
}
