#pragma once
// Address recognition: a text pasted from a web shop's order page (or anywhere) is cleaned
// and split by a fixed sequence of regular expressions into company, contact name,
// telephone, mobile, country, province, city, district, street address and post code.
// The rules, their order and their tie-breaks are the behaviour; every field keeps its other
// candidates so the window can offer them.

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

class Database;

// One '其他字符' row of DMTable2: every occurrence of `find` becomes `replacement`.
struct AddressSubstitution {
    QString find;
    QString replacement;
};

// The four sources of the window; "拍拍收货地址" enables one more address rule.
enum class AddressSource { Taobao, Eachnet, Paipai, Other };

struct AddressOptions {
    AddressSource source = AddressSource::Taobao;
    bool containProvinceCity = false; // "含省市": the address keeps province, city, district in front
    // The second stage: checks and completes the pattern engine's result against the list of
    // divisions down to county level and reads the people fields more closely. Off gives the
    // pattern engine alone.
    bool useDivisions = true;
};

// The configtable option that keeps the second stage's state ("checked" or "no"; a missing
// row reads as on), and its reading.
inline constexpr char16_t kDivisionStageOption[] = u"ckDivisionCheck";
bool divisionStageFromConfig(const QString &value);

// Which stage chose a box's text: none (left empty), the pattern engine, or the second stage
// (it filled, replaced or emptied the text).
enum class AddressStage { None, Patterns, Divisions };

// One result box: its candidates and the chosen text (which may differ from every candidate).
struct AddressField {
    QStringList candidates;
    QString text;
    AddressStage stage = AddressStage::None;
};

struct AddressResult {
    QString memo; // the cleaned text the recognition ran on (or the paste message)
    AddressField company, name, phone, mobile, country, province, city, district, address, postcode;
};

class AddressRecognizer {
public:
    // The memo holds at most this many characters of a paste.
    static constexpr int kMemoMaxChars = 1024;
    // Longer texts are cut before cleaning and recognition, which keeps every run short.
    static constexpr int kMaxWorkChars = 4096;

    static const QString &noContentMessage(); // "剪切板中没有复制地址内容~"
    static const QString &tooLongMessage();   // "剪切板数据过长，Tarnvik处理不了！"

    explicit AddressRecognizer(QList<AddressSubstitution> substitutions = {});

    // The memo text after a paste: line ends as CR LF, cut at kMemoMaxChars; a paste under
    // 20 bytes (or one over 2048) becomes the matching message instead.
    static QString pastedToMemo(const QString &clipboard);
    static bool isPasteMessage(const QString &memo);

    // Cleaning of the memo text: blank lines, labels, punctuation, the substitution rows.
    QString clean(const QString &memo) const;
    // Recognition of a cleaned memo text. Every box starts empty.
    AddressResult recognize(const QString &cleanedMemo, const AddressOptions &options) const;
    // Paste check, cleaning and recognition in one; a paste message gives empty boxes.
    AddressResult recognizePasted(const QString &clipboard, const AddressOptions &options) const;

    // The "含省市" rule on an address text: ticked puts the missing province, city and
    // district in front; unticked cuts them out (with the commas that then lead).
    static QString applyContainProvinceCity(const QString &address, const QString &province,
                                            const QString &city, const QString &district, bool ticked);

    const QList<AddressSubstitution> &substitutions() const { return m_substitutions; }

private:
    static AddressResult recognizeByPatterns(const QString &cleanedMemo, const AddressOptions &options);

    QList<AddressSubstitution> m_substitutions;
};

// The '其他字符' rows of DMTable2 in the order stored. Empty on a database error (with the
// provider's text in *error).
QList<AddressSubstitution> loadAddressSubstitutions(Database &db, QString *error = nullptr);

} // namespace quillet
