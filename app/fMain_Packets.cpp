// Sending command packets and keeping track of the requests that expect a reply.

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

// The window's names for the command channel's operations; the packets carry the selected profile.

bool TMainForm::Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len) {
  // Raw command bytes of length len go to the channel unchanged, and whether the send succeeded is
  // the channel's answer.
  return FChannel->Send(dev, cmdBytes, rqType, len);
}

bool TMainForm::Send(THidDevice* dev, const TPacket& packet, const QString& rqType) {
  return FChannel->Send(dev, packet, rqType);
}

// This overload takes the profile as given; the shifter asks for its configuration with profile 0
// through it, while the object overloads take the Base tab's selected slot.
void TMainForm::Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
                     const QString& identifier) {
  FChannel->Recv(dev, profile, reqTyp, reqObj, reqID, identifier);
}

// The read is for the profile slot selected on the Base tab.
void TMainForm::Recv(THidDevice* dev, const TObjectRow& object) { FChannel->Recv(dev, object, SelectedProfileSlot()); }

bool TMainForm::Send(THidDevice* dev, const TObjectRow& object, std::span<const uint8_t> payload) {
  return FChannel->Send(dev, object, SelectedProfileSlot(), payload);
}

void TMainForm::Load(THidDevice* dev, uint8_t profile) { FChannel->Load(dev, profile); }

void TMainForm::Save(THidDevice* dev, uint8_t profile) { FChannel->Save(dev, profile); }

const TNameValueList& TMainForm::RequestQ() const { return FChannel->RequestQ(); }

// The channel sends the acknowledgement before the wheel base link hears of the id; the shifter's
// acknowledgements take this path too.
void TMainForm::SendAck(THidDevice* dev, uint8_t id) {
  FChannel->SendAck(dev, SelectedProfileSlot(), id);
  FWheelBaseLink->Acknowledged(id);
}

// These reads are left to the wheel base link, which picks the device; HIDCtlEnumerate asks for
// the two configurations on the first connection, before the profile load.
void TMainForm::RequestFirmware() { FWheelBaseLink->Read(ObjectType::FirmwareVersion); }

void TMainForm::RequestJoystickConfig() { FWheelBaseLink->Read(ObjectType::JoystickConfig); }

void TMainForm::RequestMotorConfig() { FWheelBaseLink->Read(ObjectType::MotorConfig); }

}  // namespace brevak
