#pragma once
// What every window and service reaches: the program folder, the shared connection, the
// settings files, the message interface and the little application state the main window
// keeps. Tests build one over a temporary folder without any window.

#include "AppPaths.h"
#include "Database.h"
#include "IniFile.h"
#include "TPerson.h"

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

namespace quillet {

class Answerer;
class Registry;

// Options stored in configtable.
namespace Option {
inline const QString NeedLogin = QStringLiteral("进入系统需验证");
inline const QString PopPrinterSetup = QStringLiteral("打印前弹出打印机设置");
inline const QString UseDefaultIssuer = QStringLiteral("启用默认出票人");
inline const QString SystemBackImage = QStringLiteral("启用系统背景");
inline const QString HideADPanelDate = QStringLiteral("HideADPanelDate");
inline const QString DefaultPrinter = QStringLiteral("DefaultPrinter");
inline const QString MsExcelFirst = QStringLiteral("MS EXCEL FIRST");
inline const QString Version = QStringLiteral("version");
// Host (and port) of the online service site; empty: the program makes no network request.
inline const QString ServiceHost = QStringLiteral("ServiceHost");
} // namespace Option

// "9.28" for 2 parts, "9.28.0" for 3, all four otherwise.
QString versionString(int parts);

class AppContext {
public:
    explicit AppContext(const AppPaths &paths, Answerer *answerer = nullptr);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The context most recently created and still alive.
    static AppContext *current();

    // Fills an empty program folder (database, sample database, folders, Config.ini) and opens
    // the database, creating any table it lacks.
    bool open(QString *error = nullptr);
    void close();
    // True when open() created the database file.
    bool createdDatabase() const { return m_createdDatabase; }
    // True when open() found the program folder (or the database) not writable: the program
    // runs on what is there and nothing it changes can be kept.
    bool readOnlyFolder() const { return m_readOnly; }
    QString readOnlyMessage() const;

    const AppPaths &paths() const { return m_paths; }
    QString getRunPath() const { return m_paths.runPath; }
    Database &db() { return m_db; }

    Answerer &answerer() const;
    void setAnswerer(Answerer *answerer);
    bool alert(const QString &message, const QString &caption = QStringLiteral("提示"), bool ask = false);
    QString giveMeAnValue(const QString &prompt, const QString &defaultValue = {},
                          const QString &kind = QStringLiteral("STRING"));
    // The address-book picker: "往来单位", "我方单位" or anything else for all parties.
    std::optional<TPerson> fetchOnePerson(const QString &partyType, const QString &title = {});

    // Options in configtable. A missing row or a database error reads as an empty text.
    QString getConfigByname(const QString &name);
    // Updates the row of that (trimmed) name or inserts one; failures go to Debug.ini.
    bool setConfigByname(const QString &name, const QString &value);
    // "yes" and "1" are on, anything else off.
    bool optionOn(const QString &name);
    void setOption(const QString &name, bool on);
    // Reads the four menu options into the mirrors below.
    void LoadSysParam();

    // Config.ini and Debug.ini, each held open once.
    IniFile &OpenUserIniFile(); // flushes the one held so far and reads the file afresh
    IniFile &userIni();         // opens on demand
    IniFile &OpenDebugInif();
    IniFile &debugIni();
    QString getINIConfigByname(const QString &key);
    void setINIConfigByname(const QString &key, const QString &value);
    void DebugOut(const QString &key, const QString &value);
    void DebugOutN(const QString &key, const QString &value);

    // Window size kept in the section named after the window, in upper case.
    void saveFormSize(const QString &windowName, QSize size);
    // The saved size, the current one where nothing is saved, limited to `screen`.
    QSize loadFormSize(const QString &windowName, QSize current, QSize screen);
    // Column widths of a grid: -1 for a hidden column. An empty section is refused with
    // the message "保存表格列宽异常！".
    bool saveGridColumnWidths(const QString &section, const QString &gridName, const QList<int> &widths);
    // `count` widths, 40 where nothing is saved; a value below 1 means hidden (-1).
    std::optional<QList<int>> loadGridColumnWidths(const QString &section, const QString &gridName, int count);

    // Row count; on failure shows "计算表格总数失败:" + table + "-" + the error and gives 0.
    qint64 CountTableAllRows(const QString &table);

    // The store of the program's registry values (native, or a file set for tests).
    Registry &registry();
    void setRegistryFile(const QString &path) { m_registryFile = path; }

    // RunPath, Version (rewritten when they differ) and FullPath. False when a write failed;
    // the failure is logged to Debug.ini and the caller tells the clerk without stopping.
    bool recordInstallation(Registry &registry, const QString &executablePath);

    // Application state shared by the windows.
    QString AppVersion = versionString(2);
    int TodayYear = 0, TodayMonth = 0, TodayDay = 0;
    QString HideServiceDate;
    QString CurrentUserName;
    QString CurrentRole;
    bool LoggedIn = false; // a successful login, whatever the role
    int CurrentCheckTypeId = 0;
    bool NeedLogin = false;
    bool PopPrinterSetup = false;
    bool UseDefaultIssuer = false;
    std::optional<TPerson> DefaultIssuer; // loaded at start when UseDefaultIssuer is on
    bool SystemBackImage = false;
    QString DefaultPrinterName;
    QString CurrentPrinterName; // the printer bills go to; empty for the system default
    int TickCount = 0;
    bool ServiceCheckDone = false;

private:
    bool fillProgramFolder(QString *error);

    AppPaths m_paths;
    Database m_db;
    Answerer *m_answerer = nullptr;
    std::unique_ptr<Answerer> m_fallbackAnswerer;
    QString m_registryFile;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<IniFile> m_userIni;
    std::unique_ptr<IniFile> m_debugIni;
    int m_debugCounter = 0;
    bool m_createdDatabase = false;
    bool m_readOnly = false;
    AppContext *m_previous = nullptr;
};

} // namespace quillet
