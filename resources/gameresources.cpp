#include "gameresources.h"

#include <QFontDatabase>
#include <QStringList>

// The resource initialiser has to be named from the global namespace, and
// naming it is also what keeps the pictures in a static build.
static void InitZorvikResources()
{
    Q_INIT_RESOURCE(zorvik);
}

namespace zorvik {

namespace {

const QString IpaPGothicFile = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf");

} // namespace

void InstallGameResources()
{
    static const bool installed = [] {
        InitZorvikResources();
        return true;
    }();
    Q_UNUSED(installed);
}

void InstallGameFonts()
{
    static const bool installed = [] {
        QStringList faces;
        // A missing file is no failure: fontconfig may still know the face
        // by name, and Noto Sans CJK JP remains as the second choice.
        const int id = QFontDatabase::addApplicationFont(IpaPGothicFile);
        if (id >= 0)
            faces += QFontDatabase::applicationFontFamilies(id);
        for (const QString& face : {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}) {
            if (!faces.contains(face))
                faces += face;
        }
        QFont::insertSubstitutions(GameFontFamily, faces);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont GameFont()
{
    QFont font(GameFontFamily);
    font.setPixelSize(12);
    return font;
}

} // namespace zorvik
