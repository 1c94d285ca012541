#pragma once
// A folder of its own for each case of a test class: made in the class's init(),
// removed with all it holds in its cleanup().

#include <QString>
#include <QTemporaryDir>

#include <optional>

class CaseFolder
{
public:
    bool make()
    {
        m_dir.emplace();
        return m_dir->isValid();
    }
    void remove() { m_dir.reset(); }
    // The folder itself.
    QString root() const { return m_dir->path(); }
    // A file in it: the settings file unless named.
    QString path(const QString &name = QStringLiteral("TAMZO.CFG")) const
    {
        return m_dir->filePath(name);
    }

private:
    std::optional<QTemporaryDir> m_dir;
};
