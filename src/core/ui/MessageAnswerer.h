#pragma once
// Real message boxes and value prompts, parented to the main window.

#include "core/Answerer.h"

class QWidget;

namespace quillet {

class MessageAnswerer : public Answerer {
public:
    explicit MessageAnswerer(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    bool alert(const QString &message, const QString &caption, bool ask) override;
    QString giveMeAnValue(const QString &prompt, const QString &defaultValue, const QString &kind) override;

private:
    QWidget *m_parent = nullptr;
};

} // namespace quillet
