// Qt's own buttons speak Chinese once the translation is installed: the program's real
// message boxes (the answerer the main window uses) and a plain button box.

#include "core/ui/MessageAnswerer.h"
#include "core/ui/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace quillet;

namespace {

// A button's text as read, without its mnemonic: "是(&Y)" reads 是.
QString shown(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    return text.remove(u'&');
}

// The button texts of the next message box, in the order of its button roles; answers with
// the button whose text is `press`.
QStringList buttonsOfNextBox(const std::function<void()> &open, const QString &press)
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            const QString text = shown(b->text());
            texts << text;
            if (text == press)
                chosen = b;
        }
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
    open();
    texts.sort();
    return texts;
}

} // namespace

TEST(Translations, QtButtonsReadChinese)
{
    QString reason;
    ASSERT_TRUE(installChineseTranslations(*qApp, &reason)) << reason.toStdString();
    EXPECT_TRUE(installChineseTranslations(*qApp)); // a second call changes nothing
    EXPECT_EQ(qApp->findChildren<QTranslator *>().size(), 1);

    MessageAnswerer answerer;
    bool answer = true;
    const QStringList asked = buttonsOfNextBox([&] { answer = answerer.alert("确认删除吗?", "删除确认", true); }, "否");
    EXPECT_EQ(asked, QStringList({"否", "是"}));
    EXPECT_FALSE(answer); // 否 answers No
    EXPECT_EQ(buttonsOfNextBox([&] { answerer.alert("保存成功！", "提示", false); }, "确定"), QStringList({"确定"}));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
    const auto text = [&](QDialogButtonBox::StandardButton b) { return shown(buttons.button(b)->text()); };
    EXPECT_EQ(text(QDialogButtonBox::Ok), "确定");
    EXPECT_EQ(text(QDialogButtonBox::Cancel), "取消");
    EXPECT_EQ(text(QDialogButtonBox::Yes), "是");
    EXPECT_EQ(text(QDialogButtonBox::No), "否");
}
