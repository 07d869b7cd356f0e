#pragma once
// Writing a file the user or the program names without harming what sits there: the content
// goes to a new temporary file in the target's folder (created exclusively, under a name
// nobody can guess, never through a symbolic link), and replaces the target by one rename
// only when everything was written. A target that exists and is not a regular file (a
// symbolic link, a pipe, a device, a folder) is refused, never replaced or written through.

#include <QByteArray>
#include <QString>

#include <memory>

namespace quillet {

// Empty when `path` may be written: its folder exists and the path names nothing yet or a
// regular file. Otherwise the reason, for the user (names the path).
QString checkOutputTarget(const QString &path);

class SafeOutputFile {
public:
    explicit SafeOutputFile(const QString &target);
    ~SafeOutputFile(); // removes the temporary file unless committed
    SafeOutputFile(const SafeOutputFile &) = delete;
    SafeOutputFile &operator=(const SafeOutputFile &) = delete;

    // Checks the target and creates the temporary file. False with errorString() set (a
    // folder that cannot be written is reported as such).
    bool open();
    bool isOpen() const;

    // The name to hand to a writer that opens its output by name (a printer, a spreadsheet
    // library): it reaches the temporary file through the descriptor held open here where
    // the platform allows, so a name swapped in the folder meanwhile is never written.
    QString writePath() const;
    // The temporary file's name in the target's folder.
    QString temporaryPath() const;
    const QString &target() const;

    // Appends to the temporary file.
    bool write(const QByteArray &data);

    // Flushes to disk, checks that the temporary file is still this one and the target again,
    // then renames it over the target. False (target unchanged, temporary removed) on failure.
    bool commit();
    // Drops the temporary file.
    void discard();

    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillet
