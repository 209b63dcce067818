#pragma once
// Field-to-property bindings: a TR field bound to a property, looked up by
// name, of an object reachable from a form or data module. Packing a request
// takes the field's value from the property; every decoded value is written
// into it. Bindings also name the shared-table fields of the row transfer.
//
// The objects are QObjects and their properties Qt properties (declared or
// dynamic). A path starts at the binding's start component: its first part
// names a component the start component owns (a descendant of that
// objectName); each further part leads on:
//   - from the table collection of a shared table store: the table of that name;
//   - from the field collection of a table: the field of that name;
//   - from a widget (a frame or panel): the component of that name it holds,
//     else as from any other object;
//   - from any other object: "Items[n]" the n-th object it owns, otherwise the
//     object its property of that name holds.

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kind of a bound property, as far as packing and receiving tell them apart.
enum TTypeKind : int {
    tkUnknown = 0,
    tkInteger,     // 32-bit and smaller integers
    tkInt64,       // 64-bit integers
    tkChar,        // an 8-bit character
    tkWChar,       // a wide character
    tkEnumeration, // enumerations and Booleans
    tkFloat,
    tkString,      // text (QString, QByteArray)
    tkClass,       // an object
    tkOther,       // anything else a property can hold
};

// The kind of a Qt property type.
TTypeKind TypeKindOf(QMetaType type);
// Names as the definition files write them ("tkInteger").
std::string_view TypeKindName(TTypeKind kind);
std::optional<TTypeKind> TypeKindFromName(std::string_view name);

class TClassProp {
public:
    std::string Control;             // path of names joined by "."
    std::string PropName;            // the target's property
    mutable TTypeKind PropType = tkUnknown;  // set when the path resolves, else as stored
    QPointer<QObject> ParentWindow;  // where the path starts

    // The target: the kept one, or resolved from the path (and then kept).
    QObject* Target() const;

    // The property's value as text for packing: an integer zero-filled to
    // Length digits, a float with FixedPos decimals, a text left-aligned and
    // blank-padded to Length characters; anything else, or no target or
    // value, gives Length blanks.
    std::string GetData(int Length, int FixedPos);
    // Writes a decoded text into the property (integers and floats read as
    // numbers, 0 when they are not); only with a Control and a target.
    // Failures change nothing.
    void SetData(const std::string& Value);

    // Copies the definition and the source's target (resolving it first).
    void Assign(const TClassProp& Source);

private:
    mutable QPointer<QObject> FTarget;
};

class TClassPropList {
public:
    QPointer<QObject> ParentWindow; // taken by bindings without one

    TClassProp& Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TClassProp& Items(int i) { return FItems.at(static_cast<std::size_t>(i)); }
    // The first binding with that Control, or nullptr.
    TClassProp* FindItem(const std::string& Control);
    // Every binding without a start component takes the list's; then each,
    // in order, receives the value.
    void SetData(const std::string& Value);

    void Assign(const TClassPropList& Source);

private:
    std::vector<TClassProp> FItems;
};
