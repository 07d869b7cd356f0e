#pragma once
// Qt's own texts (standard buttons, the context menu of a text box, file and print dialogs)
// in Chinese, to match the rest of the program.

class QCoreApplication;
class QString;

namespace quillet {

// Installs Qt's Chinese translation (qtbase_zh_CN.qm from Qt's translations folder, or from
// "translations" beside the executable) on the application. Call it before any window is made:
// button texts are taken when a button is created. False, with the reason, when the file is
// missing or unreadable; the program then goes on in English for those texts.
bool installChineseTranslations(QCoreApplication &app, QString *reason = nullptr);

} // namespace quillet
