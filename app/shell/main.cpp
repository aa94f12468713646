#include "Startup.h"

#include <QtGlobal>

// Read by the graphics driver of dual-GPU machines: run on the fast GPU.
extern "C" {
Q_DECL_EXPORT quint32 NvOptimusEnablement = 1;
}

int main(int argc, char* argv[])
{
    return runApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
}
