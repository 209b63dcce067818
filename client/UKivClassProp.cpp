/*
 * Binds names to Qt properties of objects reached by dotted paths from a start component. Target
 * resolves a path once and caches the object, also updating PropType from the property it finds.
 * GetData turns the property into fixed-width text, and SetData writes decoded text back through
 * setProperty. TypeKindOf maps Qt types onto the TTypeKind values both switch on. TClassPropList
 * gives bindings without a start component its own before writing a value to each binding.
 */
#include "UKivClassProp.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "UKivComponent.h"
#include "UKivShareDB.h"
#include "UKivTRDef.h"

namespace {

// The kind of the object's property of that name (declared or dynamic);
// nullopt when it has none.
std::optional<TTypeKind> PropertyKind(const QObject* object, const std::string& name)
{
    // An empty name has no property.
    if (name.empty())
        return std::nullopt;
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name.c_str());
    if (index >= 0) {
        const QMetaProperty property = meta->property(index);
        // A declared enum property counts as an enumeration. A dynamic property takes the kind of
        // the value it currently holds.
        return property.isEnumType() ? tkEnumeration : TypeKindOf(property.metaType());
    }
    if (object->dynamicPropertyNames().contains(QByteArray(name.c_str())))
        return TypeKindOf(object->property(name.c_str()).metaType());
    return std::nullopt;
}

QObject* OwnedComponent(const QObject* owner, const std::string& name)
{
    if (name.empty())
        return nullptr;
    // findChild searches recursively by default, so the first descendant with that objectName
    // matches.
    return owner->findChild<QObject*>(QString::fromStdString(name));
}

// One step of a path from `current` by the name `part`.
QObject* Step(QObject* current, const std::string& part)
{
    if (const auto* tables = qobject_cast<TShareTable*>(current))
        return tables->Find(part);
    if (const auto* fields = qobject_cast<TShareField*>(current))
        return fields->Find(part);
    // A widget without such a child falls through to the Items and property rules below.
    if (qobject_cast<QWidget*>(current)) {
        if (QObject* held = OwnedComponent(current, part))
            return held;
    }
    // rfind at position 0 is a prefix test.
    if (part.rfind("Items", 0) == 0) {
        // "Items[3]": the index lies between the 7th and the last character.
        if (part.size() < 7)
            return nullptr;
        // Example: "Items[3]" has size 8, so substr(6, 1) reads "3", and "Items[12]" reads "12".
        // -1 is passed as the default, which the range check rejects.
        const int index = TextToInt(std::string_view(part).substr(6, part.size() - 7), -1);
        const QObjectList& items = current->children();
        return index >= 0 && index < items.size() ? items.at(index) : nullptr;
    }
    if (part.empty())
        return nullptr;
    const QVariant value = current->property(part.c_str());
    // Only a property holding a QObject pointer leads on; any other value, or no such property,
    // ends the path.
    return value.canConvert<QObject*>() ? value.value<QObject*>() : nullptr;
}

std::string Formatted(const char* format, int width, auto value)
{
    char buffer[512];
    // width fills the * in the format. snprintf returns the untruncated length, so the min clips
    // longer results to the 511 characters written.
    const int n = std::snprintf(buffer, sizeof buffer, format, width, value);
    // A negative return (an encoding error) gives an empty string.
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

} // namespace

namespace {

// The order must follow TTypeKind, because a name's index is its enumerator value.
constexpr std::string_view kKindNames[] = {
    "tkUnknown", "tkInteger", "tkInt64", "tkChar", "tkWChar", "tkEnumeration", "tkFloat", "tkString", "tkClass", "tkOther",
};

} // namespace

std::string_view TypeKindName(TTypeKind kind)
{
    const auto i = static_cast<std::size_t>(kind);
    // A value outside the table gives an empty view.
    return i < std::size(kKindNames) ? kKindNames[i] : std::string_view();
}

std::optional<TTypeKind> TypeKindFromName(std::string_view name)
{
    // Matching is exact and case-sensitive; an unknown name gives nullopt.
    for (std::size_t i = 0; i < std::size(kKindNames); ++i)
        if (kKindNames[i] == name)
            return static_cast<TTypeKind>(i);
    return std::nullopt;
}

TTypeKind TypeKindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::UnknownType:
        return tkUnknown;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return tkInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return tkInt64;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return tkChar;
    case QMetaType::QChar:
        return tkWChar;
    // Booleans are grouped with enumerations.
    case QMetaType::Bool:
        return tkEnumeration;
    case QMetaType::Double:
    case QMetaType::Float:
        return tkFloat;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return tkString;
    default:
        break;
    }
    // For unlisted types, enum flags give tkEnumeration, QObject pointers give tkClass, and
    // anything else gives tkOther.
    if (type.flags() & QMetaType::IsEnumeration)
        return tkEnumeration;
    if (type.flags() & QMetaType::PointerToQObject)
        return tkClass;
    return tkOther;
}

// ---------------------------------------------------------------------------
// TClassProp

QObject* TClassProp::Target() const
{
    // QPointer clears itself when its object is destroyed, so a deleted target is resolved again.
    // With no start component, the result is nullptr.
    if (FTarget || !ParentWindow)
        return FTarget;
    std::vector<std::string> parts;
    SplitToList(".", Control, parts);
    // The start component itself, with the stored kind, unless the first
    // part names a component it owns.
    QObject* const start = parts[0] == ParentWindow->objectName().toStdString() ? ParentWindow.data() : nullptr;
    // The first part is always searched among the start's descendants, even when it names the
    // start itself.
    QObject* current = OwnedComponent(ParentWindow, parts[0]);
    if (!current)
        return start;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        current = Step(current, parts[i]);
        if (!current)
            return start;
    }
    FTarget = current;
    // PropType changes only when the target really has the property.
    if (const std::optional<TTypeKind> kind = PropertyKind(current, PropName))
        PropType = *kind;
    return current;
}

std::string TClassProp::GetData(int Length, int FixedPos)
{
    std::string text;
    if (QObject* target = Target()) {
        const QVariant value = target->property(PropName.c_str());
        bool ok = false;
        // An invalid value, such as a missing property, is treated as unknown and yields blanks.
        switch (value.isValid() ? PropType : tkUnknown) {
        case tkInteger:
        case tkInt64: {
            const long long number = value.toLongLong(&ok);
            if (ok)
                text = Formatted("%0*lld", Length, number);
            break;
        }
        case tkFloat: {
            const double number = value.toDouble(&ok);
            if (ok)
                text = Formatted("%0.*f", FixedPos, number);
            break;
        }
        case tkString:
        case tkWChar:
            text = PadRight(value.toString().toStdString(), static_cast<std::size_t>(std::max(Length, 0)));
            break;
        default:
            break;
        }
    }
    // This also covers failed number conversions, enumerations, objects and empty text. Example:
    // Length 4 gives four spaces; a negative Length gives an empty string.
    if (text.empty())
        text.assign(static_cast<std::size_t>(std::max(Length, 0)), ' ');
    return text;
}

void TClassProp::SetData(const std::string& Value)
{
    if (Control.empty())
        return;
    QObject* target = Target();
    // Only a property the target has: writing any other name would add one.
    if (!target || !PropertyKind(target, PropName))
        return;
    QVariant value;
    // The kinds tkEnumeration, tkClass, tkOther and tkUnknown write nothing.
    switch (PropType) {
    case tkInteger:
        value = TextToInt(Value);
        break;
    case tkInt64:
        value = static_cast<qlonglong>(TextToInt64(Value));
        break;
    case tkFloat:
        value = TextToFloat(Value);
        break;
    case tkChar:
    case tkWChar:
    case tkString:
        value = QString::fromStdString(Value);
        break;
    default:
        return;
    }
    target->setProperty(PropName.c_str(), value);
}

void TClassProp::Assign(const TClassProp& Source)
{
    // Source.Target() may resolve the path and update the source's PropType, so PropType is copied
    // after it.
    FTarget = Source.Target();
    PropType = Source.PropType;
    Control = Source.Control;
    PropName = Source.PropName;
    ParentWindow = Source.ParentWindow;
}

// ---------------------------------------------------------------------------
// TClassPropList

TClassProp& TClassPropList::Add()
{
    FItems.emplace_back();
    // The list's start component is copied at the time the binding is added.
    FItems.back().ParentWindow = ParentWindow;
    return FItems.back();
}

TClassProp* TClassPropList::FindItem(const std::string& Control)
{
    for (TClassProp& item : FItems)
        if (item.Control == Control)
            return &item;
    return nullptr;
}

void TClassPropList::SetData(const std::string& Value)
{
    // Bindings that already have a start component keep it.
    for (TClassProp& item : FItems)
        if (!item.ParentWindow)
            item.ParentWindow = ParentWindow;
    for (TClassProp& item : FItems)
        item.SetData(Value);
}

void TClassPropList::Assign(const TClassPropList& Source)
{
    ParentWindow = Source.ParentWindow;
    FItems.clear();
    // Each copy goes through Assign, which resolves the source's target.
    for (const TClassProp& item : Source.FItems)
        FItems.emplace_back().Assign(item);
}
