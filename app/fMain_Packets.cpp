// Sending command packets and keeping track of the requests that expect a reply.

#include <algorithm>
#include <utility>
#include <vector>

#include "app/fMain.h"
#include "device/uHidController.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
const QString SendFailed = QStringLiteral("Failed to send data to device");
constexpr uint8_t AckByte = 0x90;
}  // namespace

TMainForm::TCompoundAction::~TCompoundAction() {
  if (--FForm.FCompoundDepth > 0) return;
  if (!FForm.FCompoundFailure.isEmpty()) FForm.SetAppStatus(std::exchange(FForm.FCompoundFailure, QString()));
}

bool TMainForm::Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len) {
  const auto failed = [this](const QString& status) {
    SetAppStatus(status);
    if (FCompoundDepth > 0 && FCompoundFailure.isEmpty()) FCompoundFailure = status;
    return false;
  };
  if (!dev) return failed(SendFailed);
  if (!dev->HasReadWriteAccess()) {
    SetSysLog('[' + rqType + ']' + dev->ProductName() + QStringLiteral(" is not accessible"));
    return failed('[' + rqType + QStringLiteral("]Device not accessible"));
  }
  // One output report of the device's size, the packet at its start and zeros after it. A packet
  // that doesn't fit the device's report is not cut short: it isn't sent at all.
  const size_t reportSize = dev->Caps().OutputReportByteLength;
  uint32_t written = 0;
  bool sent = false;
  if (len <= reportSize) {
    std::vector<uint8_t> report(reportSize, 0);
    std::copy_n(cmdBytes, len, report.begin());
    sent = dev->WriteFile(report.data(), static_cast<uint32_t>(report.size()), written);
  }
  if (!sent) return failed(SendFailed);
  SetAppStatus('[' + rqType + QStringLiteral("]Data successfully sent (") + QString::number(len) +
               QStringLiteral(") bytes"));
  return true;
}

bool TMainForm::Send(THidDevice* dev, const TPacket& packet, const QString& rqType) {
  return Send(dev, packet.bytes.data(), rqType, packet.length);
}

void TMainForm::Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
                     const QString& identifier) {
  if (!dev) return;
  Send(dev, MakePacket(profile, TOperation::Read, reqTyp, reqID, reqObj), identifier);
  FRequestQ.Mark(QString::number(reqID), true);
}

void TMainForm::Recv(THidDevice* dev, const TObjectRow& object) {
  const uint8_t slot = object.readSlot == TReadSlot::Hardware  ? HardwareSlot
                       : object.readSlot == TReadSlot::Profile ? SelectedProfileSlot()
                                                               : 0;
  Recv(dev, slot, object.type, object.readIndex, object.requestId,
       QString::fromLatin1(object.readName.data(), qsizetype(object.readName.size())));
}

bool TMainForm::Send(THidDevice* dev, const TObjectRow& object, std::span<const uint8_t> payload) {
  return Send(dev, MakeWritePacket(SelectedProfileSlot(), TOperation::Write, object.writeType, object.writeIndex, payload),
              QString::fromLatin1(object.writeName.data(), qsizetype(object.writeName.size())));
}

void TMainForm::Load(THidDevice* dev, uint8_t profile) {
  Send(dev, MakePacket(profile, TOperation::LoadProfile, 0, ProfileRequestId, 255),
       QStringLiteral("Load-") + QString::number(profile));
  FRequestQ.Mark(QString::number(ProfileRequestId), true);
}

void TMainForm::Save(THidDevice* dev, uint8_t profile) {
  Send(dev, MakePacket(profile, TOperation::SaveProfile, 0, ProfileRequestId, 255),
       QStringLiteral("Save-") + QString::number(profile));
  FRequestQ.Mark(QString::number(ProfileRequestId), true);
}

void TMainForm::SendAck(THidDevice* dev, uint8_t id) {
  Send(dev, MakePacket(SelectedProfileSlot(), TOperation::Ack, AckByte, id, AckByte), QStringLiteral("Ack"));
  FRequestQ.Mark(QString::number(id), false);
  ProfileLoadingAcknowledged(id);
}

void TMainForm::RequestFirmware() {
  Recv(FCurrentWheelBase, WheelBaseObject(ObjectType::FirmwareVersion));
}

void TMainForm::RequestJoystickConfig() {
  Recv(FCurrentWheelBase, WheelBaseObject(ObjectType::JoystickConfig));
}

void TMainForm::RequestMotorConfig() {
  Recv(FCurrentWheelBase, WheelBaseObject(ObjectType::MotorConfig));
}

}  // namespace brevak
