#include <QTabWidget>
#include "WindowFixture.h"
#include "device/uHidController.h"
using namespace brevak;
using brevak::testkit::TWindowFixture;
class DeviceLinkTest : public QObject {
  Q_OBJECT
 private slots:
  void explore() {
    TWindowFixture f;
    QTest::qWait(1500);
    for (auto& r : f.wheel->Received()) {
      QString s; for (int i = 0; i < 10; ++i) s += QString::number(r.bytes[i]) + ",";
      qDebug() << r.interfaceNumber << r.bytes.size() << s;
    }
    for (auto& r : f.shifter->Received()) {
      QString s; for (int i = 0; i < 10; ++i) s += QString::number(r.bytes[i]) + ",";
      qDebug() << "shifter" << r.bytes.size() << s;
    }
    qDebug() << f.form->RequestQ().Lines() << f.form->ProfileLoading().Lines();
    for (auto& l : f.LogMessages()) qDebug() << l;
  }
};
QTEST_MAIN(DeviceLinkTest)
#include "DeviceLinkTest.moc"
