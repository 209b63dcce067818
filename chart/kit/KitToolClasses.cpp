/*
 * Keeps two process-wide registries: a list of tool classes in registration order, searched by
 * exact name, and a map from editor-class names to dialog factories. editTool links them to a
 * tool. It asks the tool for its editor class name, runs the factory registered under that name,
 * and opens the returned dialog without making it modal. The dialog deletes itself when it closes.
 */
#include "KitToolClasses.h"

#include "KitTool.h"

#include <QDialog>
#include <algorithm>
#include <map>

namespace kit {

namespace {

// Constructed at the first registration, during the start of the units that
// register, so that it outlives their end.
std::vector<ToolClass>& toolClasses()
{
    // A function-local static is built on first use, so a registering unit never touches a list
    // that has not been constructed yet.
    static std::vector<ToolClass> classes;
    return classes;
}

std::map<QString, EditorClass>& editorClasses()
{
    static std::map<QString, EditorClass> classes;
    return classes;
}

} // namespace

void registerToolClass(ToolClass toolClass)
{
    auto& classes = toolClasses();
    // A linear search on the exact name; a repeated name is overwritten in place and keeps its
    // position in toolClassNames.
    auto it = std::find_if(classes.begin(), classes.end(), [&](const ToolClass& c) { return c.name == toolClass.name; });
    if (it != classes.end())
        *it = std::move(toolClass);
    else
        classes.push_back(std::move(toolClass));
}

void unregisterToolClass(const QString& name)
{
    std::erase_if(toolClasses(), [&](const ToolClass& c) { return c.name == name; });
}

const ToolClass* findToolClass(const QString& name)
{
    const auto& classes = toolClasses();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const ToolClass& c) { return c.name == name; });
    return it == classes.end() ? nullptr : &*it;
}

std::vector<QString> toolClassNames()
{
    std::vector<QString> names;
    for (const ToolClass& c : toolClasses())
        names.push_back(c.name);
    return names;
}

void registerEditorClass(const QString& name, EditorClass create)
{
    editorClasses()[name] = std::move(create);
}

void unregisterEditorClass(const QString& name)
{
    editorClasses().erase(name);
}

bool editorClassRegistered(const QString& name)
{
    return editorClasses().contains(name);
}

QDialog* editTool(Tool& tool, QWidget* parent)
{
    const QString name = tool.editorClassName();
    if (name.isEmpty())
        return nullptr;
    auto it = editorClasses().find(name);
    // A registered but empty std::function counts as no editor, so calling it is never attempted.
    if (it == editorClasses().end() || !it->second)
        return nullptr;
    QDialog* form = it->second(tool, parent);
    if (form == nullptr)
        return nullptr;
    // The caller gets back a pointer it does not own: once the dialog closes, Qt deletes it and
    // the pointer dangles.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return form;
}

} // namespace kit
