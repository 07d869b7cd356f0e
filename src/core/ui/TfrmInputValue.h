#pragma once
// The value prompt: one typed value (a number of copies, a bill number, a name).

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace quillet {

class TfrmInputValue : public QDialog {
    Q_OBJECT
public:
    // kind: "INTEGER", "DOUBLE" or "STRING" in any spelling (see valueKind()).
    TfrmInputValue(const QString &prompt, const QString &defaultValue, const QString &kind,
                   QWidget *parent = nullptr);
    QString value() const; // empty when cancelled
    QString kind() const { return m_kind; }

    // Shows the prompt modally and returns the typed value, or empty when cancelled.
    static QString ask(QWidget *parent, const QString &prompt, const QString &defaultValue, const QString &kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void confirm();

    QString m_kind;
    QLabel *m_label;
    QComboBox *m_edit;
    QLabel *m_message;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace quillet
