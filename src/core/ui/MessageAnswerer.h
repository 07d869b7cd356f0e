#pragma once
// Real message boxes and value prompts, parented to the main window.

#include "core/Answerer.h"

#include <functional>

class QWidget;

namespace quillet {

class MessageAnswerer : public Answerer {
public:
    explicit MessageAnswerer(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    bool alert(const QString &message, const QString &caption, bool ask) override;
    QString giveMeAnValue(const QString &prompt, const QString &defaultValue, const QString &kind) override;
    std::optional<TPerson> fetchOnePerson(const QString &partyType, const QString &title) override;
    // The address-book window in selection mode, installed by the address book's window library.
    using PersonPicker = std::function<std::optional<TPerson>(QWidget *parent, const QString &partyType,
                                                              const QString &title)>;
    void setPersonPicker(PersonPicker picker) { m_picker = std::move(picker); }

private:
    QWidget *m_parent = nullptr;
    PersonPicker m_picker;
};

} // namespace quillet
