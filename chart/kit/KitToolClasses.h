#pragma once
// The kit's list of tool classes and the class registry of their editor
// forms, both filled by the units that define them when the library starts,
// and the kit's tool editor, which opens the editor form a tool names.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace kit {

class Tool;

struct ToolClass {
    QString name;
    std::function<std::unique_ptr<Tool>()> create;
};

// A class of a name already listed replaces it.
void registerToolClass(ToolClass toolClass);
void unregisterToolClass(const QString& name);
// nullptr when no class of that name is listed.
const ToolClass* findToolClass(const QString& name);
std::vector<QString> toolClassNames();

// An editor form: a dialog made for the tool it edits.
using EditorClass = std::function<QDialog*(Tool& tool, QWidget* parent)>;
void registerEditorClass(const QString& name, EditorClass create);
void unregisterEditorClass(const QString& name);
bool editorClassRegistered(const QString& name);

// Opens the editor form of the tool (not modal; it deletes itself when
// closed). nullptr when the tool names none or its class is not registered.
QDialog* editTool(Tool& tool, QWidget* parent = nullptr);

} // namespace kit
