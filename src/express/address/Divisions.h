#pragma once
// The divisions of China down to county level (the shipped content/divisions/divisions.tsv),
// with every way an address may name one: the full name, the name without its suffix
// ("广东", "深圳", "南山", "阿坝"), and a few former names of merged or renamed divisions.
// Loaded once, on first use; read-only afterwards, so it may be shared between threads.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace quillet::address {

struct Division {
    QString name;      // the official name: 广东省, 深圳市, 南山区
    QString shortName; // without its suffix (empty when that would leave one character)
    int parent = -1;   // index of the division above, -1 for a province
    int code = 0;      // the statistical code (81, 82, 71 for Hong Kong, Macao, Taiwan)
    uint8_t level = 0; // 1 province, 2 prefecture, 3 county
};

// How a text names a division.
enum class NameForm : uint8_t { Full, Short, Former };

struct NameHit {
    int begin = 0, end = 0; // character positions in the text
    int division = 0;
    NameForm form = NameForm::Full;
};

class Divisions {
public:
    // The shipped list; empty (and every look-up finding nothing) when it cannot be read.
    static const Divisions &instance();

    const std::vector<Division> &all() const { return m_divisions; }
    const Division &at(int i) const { return m_divisions[size_t(i)]; }
    bool isEmpty() const { return m_divisions.empty(); }

    // Every name (any form) that starts at each position of the text, appended to hits.
    void findNames(QStringView text, std::vector<NameHit> &hits) const;

    // The province index of a division (itself for a province).
    int provinceOf(int i) const;

    // Builds the list from TSV text (code, name, parent code, level); for tests.
    static Divisions fromTsv(const QString &tsv);

private:
    struct Edge {
        char16_t c;
        int node;
    };
    struct Node {
        std::vector<Edge> next;
        std::vector<std::pair<int, NameForm>> ends;
    };
    void addName(const QString &name, int division, NameForm form);
    void build();

    std::vector<Division> m_divisions;
    std::vector<Node> m_nodes;
    std::vector<int> m_root; // first character -> node, 0 for none
};

} // namespace quillet::address
