// Field-to-property bindings: the fields of a TR record filled from a
// form's controls when packed and written back into them when decoded,
// and the paths that bind nothing.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "TRFieldHelpers.h"
#include "UKivClassProp.h"
#include "UKivZUTRMgr.h"
#include "platform/text.h"

namespace {

using clienttest::addField;

// An order form: a code box, a quantity and a price, and a panel holding
// the name box and a second quantity that only receives.
class OrderForm : public QWidget {
public:
    OrderForm()
    {
        // These object names are what the dotted binding paths resolve; "Remark" is a dynamic
        // property on the form itself for the start-component cases.
        setObjectName("frmOrder");
        code->setObjectName("edtCode");
        quantity->setObjectName("spnQty");
        // The negative range lets a decoded -7 be written back.
        quantity->setRange(-100000, 100000);
        price->setObjectName("spnPrice");
        price->setRange(0, 1e9);
        // Two decimals make 12.5 read back as 12.50 when packed.
        price->setDecimals(2);
        panel->setObjectName("pnlInfo");
        name->setObjectName("edtName");
        echo->setObjectName("spnEcho");
        echo->setRange(-100000, 100000);
        setProperty("Remark", QString("form's own"));
    }

    QLineEdit* code = new QLineEdit(this);
    QSpinBox* quantity = new QSpinBox(this);
    QDoubleSpinBox* price = new QDoubleSpinBox(this);
    QWidget* panel = new QWidget(this);
    // The name box and echo are the panel's children, reached as "pnlInfo.edtName" and, by index,
    // "pnlInfo.Items[1]".
    QLineEdit* name = new QLineEdit(panel);
    QSpinBox* echo = new QSpinBox(panel);
};

void bind(TTRFieldObject& field, QObject* start, std::string control, std::string prop)
{
    // ParentWindow is where the path lookup starts.
    field.TargetProp.ParentWindow = start;
    field.TargetProp.Control = std::move(control);
    field.TargetProp.PropName = std::move(prop);
}

std::string sent(const TTRItem& item)
{
    return std::string(item.SendBuffer().begin(), item.SendBuffer().end());
}

TEST(ClassProp, BindingFillsAndReadsTheFieldsOfARecord)
{
    OrderForm form;
    auto* manager = new TKivZUTRMgr(&form);
    TTRItem& definition = manager->RQList.Add();
    // The input layout is CODE 6, QTY 5 as text, QTY4 as a 4-byte integer, PRICE 9 with two
    // decimals, and PLAIN 3 with a fixed value and no binding.
    bind(addField(definition.InFieldList, "CODE", dtChar, dkStr, 6), &form, "edtCode", "text");
    bind(addField(definition.InFieldList, "QTY", dtChar, dkStr, 5), &form, "spnQty", "value");
    bind(addField(definition.InFieldList, "QTY4", dtInt, dkInt, 4), &form, "spnQty", "value");
    TTRField& priceIn = addField(definition.InFieldList, "PRICE", dtChar, dkStr, 9);
    priceIn.FixedPos = 2;
    bind(priceIn, &form, "spnPrice", "value");
    addField(definition.InFieldList, "PLAIN", dtChar, dkStr, 3).SetValue("abc");
    // The output layout is NAME 10, QTY as a 4-byte integer and PRICE as an 8-byte double.
    bind(addField(definition.OutFieldList, "NAME", dtChar, dkStr, 10), &form, "pnlInfo.edtName", "text");
    TTRField& qtyOut = addField(definition.OutFieldList, "QTY", dtInt, dkInt, 4);
    bind(qtyOut, &form, "spnQty", "value");
    // A further binding without a start takes the manager's owner.
    TClassProp& further = qtyOut.TargetList.Add();
    further.Control = "pnlInfo.spnEcho";
    further.PropName = "value";
    TTRField& priceOut = addField(definition.OutFieldList, "PRICE", dtDouble, dkFlt, 8);
    priceOut.FixedPos = 2;
    bind(priceOut, &form, "spnPrice", "value");

    form.code->setText("005930");
    form.quantity->setValue(42);
    form.price->setValue(12.5);
    // Packing a clone reads the controls through the bindings it copied.
    auto request = definition.Clone();
    // 6 + 5 + 4 + 9 + 3 = 27 bytes.
    ASSERT_EQ(request->MakeSendData(), 27);
    // The text field QTY packs 42 zero-padded to its width of five.
    EXPECT_EQ(sent(*request).substr(0, 11), "00593000042");
    // QTY4 packs 42 as a little-endian binary integer.
    EXPECT_EQ(sent(*request).substr(11, 4), std::string("\x2A\0\0\0", 4));
    // The price packs with its two decimals, left-aligned and blank-padded to nine, followed by
    // the unbound "abc".
    EXPECT_EQ(sent(*request).substr(15), "12.50    abc");
    EXPECT_EQ(request->InFieldByName("QTY").Value(), "00042");
    // Packing records the kind of each bound property: integer for a spin box value, string for a
    // line edit's text.
    EXPECT_EQ(request->InFieldByName("QTY").TargetProp.PropType, tkInteger);
    EXPECT_EQ(request->InFieldByName("CODE").TargetProp.PropType, tkString);

    // Decoding writes every value into its controls.
    auto reply = definition.Clone();
    const double price = 70100.25;
    std::string data = "삼성전자";
    // The name travels in code page 949, and is blank-padded to its width of ten.
    data = platform::text::utf8ToCp949(data);
    data.resize(10, ' ');
    data += std::string("\xF9\xFF\xFF\xFF", 4);  // -7
    // The double's raw bytes in host order.
    data.append(reinterpret_cast<const char*>(&price), 8);
    reply->RecvBuffer().assign(data.begin(), data.end());
    reply->SvcType = 4;
    // 10 + 4 + 8 = 22 bytes.
    EXPECT_EQ(reply->MakeRecvData(), 22);
    EXPECT_EQ(form.name->text(), QString("삼성전자"));
    EXPECT_EQ(form.quantity->value(), -7);
    // The further binding with no ParentWindow still reaches the panel's spin box.
    EXPECT_EQ(form.echo->value(), -7);
    EXPECT_DOUBLE_EQ(form.price->value(), 70100.25);
}

TEST(ClassProp, PathsThatBindNothingAndTheStartComponentItself)
{
    OrderForm form;
    form.quantity->setValue(5);
    struct Case {
        const char* name;
        std::string control;
        std::string prop;
        TTypeKind storedType;
        // The text GetData(5, 1) returns for each case.
        std::string packed;    // GetData(5, 1)
        QObject* target;
    };
    // Unresolved paths give no target and five blanks; a missing property resolves its component
    // but packs blanks; the stored string kind returns the whole ten-character value despite the
    // width of five.
    const Case cases[] = {
        {"empty control", "", "value", tkUnknown, "     ", nullptr},
        {"broken path", "pnlInfo.edtNone", "text", tkUnknown, "     ", nullptr},
        {"no such component", "edtNone", "text", tkUnknown, "     ", nullptr},
        {"index not a number", "pnlInfo.Items[x]", "text", tkUnknown, "     ", nullptr},
        {"index past the end", "pnlInfo.Items[9]", "text", tkUnknown, "     ", nullptr},
        {"property not there", "spnQty", "none", tkUnknown, "     ", form.quantity},
        {"start component, stored kind", "frmOrder", "Remark", tkString, "form's own", &form},
        {"start component, kind that packs nothing", "frmOrder", "Remark", tkClass, "     ", &form},
    };
    for (const Case& c : cases) {
        TClassProp prop;
        prop.ParentWindow = &form;
        prop.Control = c.control;
        prop.PropName = c.prop;
        prop.PropType = c.storedType;
        EXPECT_EQ(prop.Target(), c.target) << c.name;
        EXPECT_EQ(prop.GetData(5, 1), c.packed) << c.name;
        // Writing "777" must leave the quantity, the echo and the absent "none" property
        // untouched.
        prop.SetData("777");
        EXPECT_EQ(form.quantity->value(), 5) << c.name;
        EXPECT_EQ(form.echo->value(), 0) << c.name;
        EXPECT_FALSE(form.quantity->property("none").isValid()) << c.name;
    }
    // An index leads to what the component holds, in order.
    TClassProp indexed;
    indexed.ParentWindow = &form;
    indexed.Control = "pnlInfo.Items[1]";
    indexed.PropName = "value";
    // Index 1 is the panel's second child, the echo spin box.
    EXPECT_EQ(indexed.Target(), form.echo);
    indexed.SetData("12");
    EXPECT_EQ(form.echo->value(), 12);

    // The start component's own property is written with the stored kind.
    TClassProp self;
    self.ParentWindow = &form;
    self.Control = "frmOrder";
    self.PropName = "Remark";
    self.PropType = tkString;
    self.SetData("new");
    EXPECT_EQ(form.property("Remark").toString(), QString("new"));

    // A float packs with its decimals; a text that is no number writes 0.
    TClassProp price;
    price.ParentWindow = &form;
    price.Control = "spnPrice";
    price.PropName = "value";
    form.price->setValue(3.75);
    // 3.75 with one decimal packs as "3.8", without padding to the width of eight.
    EXPECT_EQ(price.GetData(8, 1), "3.8");
    price.SetData("12,5");
    // "12,5" does not read as a number, so 0 is written.
    EXPECT_EQ(form.price->value(), 0.0);
}

} // namespace
