/*
 * Opens the acceptance-draft history window as a picker. Its two added buttons read the running
 * numbers of rows in the grid and copy those drafts into the draft batch list under the given
 * group through copyDraftsToBatch. The window deletes itself when closed, and showing it is left
 * to the caller.
 */
#include "DraftPicking.h"

#include "bills/forms/BankBillKind.h"
#include "bills/history/HistoryWindowKind.h"
#include "bills/history/ui/HistoryGrid.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "core/AppContext.h"
#include "express/batch/DraftBatch.h"

#include <QPushButton>

namespace quillet {

namespace {

// QVariant::toInt gives 0 for a value that is not a number, so such a value becomes 0 rather than
// being skipped.
QList<int> numbersOf(const QVariantList &values)
{
    QList<int> out;
    for (const QVariant &v : values)
        out << v.toInt();
    return out;
}

} // namespace

TfmSearchHistory *openDraftPicking(AppContext &ctx, const QString &group, QWidget *parent)
{
    const HistoryWindowKind *kind = findHistoryWindowKind(acceptanceDraftKind().kind);
    // Null when no history window kind matches the acceptance draft kind; callers must check for
    // it.
    if (!kind)
        return nullptr;
    auto *window = new TfmSearchHistory(ctx, *kind, nullptr, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenCommandsShown(false);
    // group is copied into the lambda, but ctx is held by reference and must outlive the window.
    window->addCommandButton(QStringLiteral("btAddSelToBatch"), QStringLiteral("添加选中到批打"), [&ctx, window, group] {
        const QList<int> numbers = numbersOf(window->selectedRunningNumbers());
        if (numbers.isEmpty()) {
            ctx.alert(QStringLiteral("未选中任何有效的列表记录！"));
            return;
        }
        int copied = 0;
        QString error;
        // On a negative result, copied still holds how many drafts went in before the stop, and
        // the message reports that number.
        if (copyDraftsToBatch(ctx.db(), numbers, group, &copied, &error) < 0) {
            ctx.alert(QStringLiteral("添加出现异常中断,已经成功添加") + QString::number(copied) + QStringLiteral("个批打记录！\n")
                          + error,
                      QStringLiteral("错误"));
            return;
        }
        ctx.alert(QStringLiteral("本次共成功添加 ") + QString::number(copied) + QStringLiteral(" 个批打记录!"));
        // Only this button closes the picker after success; "添加所有到批打" leaves it open.
        window->accept();
    });
    window->addCommandButton(QStringLiteral("btAddAllToBatch"), QStringLiteral("添加所有到批打"), [&ctx, window, group] {
        // Every remaining row is fetched before selecting, so the copy covers all listed drafts
        // and not just those loaded so far. With no rows the list is empty and the copy still
        // runs.
        window->grid()->fetchAllRows();
        window->grid()->selectAll();
        const QList<int> numbers = numbersOf(window->selectedRunningNumbers());
        int copied = 0;
        QString error;
        if (copyDraftsToBatch(ctx.db(), numbers, group, &copied, &error) < 0) {
            ctx.alert(QStringLiteral("添加出现异常中断,已经成功添加") + QString::number(copied) + QStringLiteral("个批打记录！\n")
                          + error,
                      QStringLiteral("错误"));
            return;
        }
        ctx.alert(QStringLiteral("本次共添加") + QString::number(copied) + QStringLiteral("个批打记录！"));
    });
    return window;
}

} // namespace quillet
