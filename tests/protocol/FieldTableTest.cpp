// The field table of a record: showing a record hands each control its field's wire value in the
// table's order, reading the controls back gives the same record bit for bit, and a table that
// doesn't name every field exactly once is refused.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "wheelbase/uFieldTable.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

// Stand-in controls: each field's value kept by name, and the order the table showed them in.
struct TControls {
  std::map<std::string, double> values;
  std::vector<std::string> shown;

  TFieldBinding Bind(const std::string& name) {
    return {[this, name](double wire) {
              values[name] = wire;
              shown.push_back(name);
            },
            [this, name] { return values.at(name); }, [] { return TFieldDomain{}; }};
  }
};

// The motor record has a field of every kind: byte codes, 16- and 32-bit integers, flags, floats.
TFieldTable<TMotorConfig> MotorTable(TControls& c, std::vector<const char*> names) {
  std::vector<TFieldTable<TMotorConfig>::TField> fields;
  for (const char* name : names) fields.push_back({name, c.Bind(name)});
  return TFieldTable<TMotorConfig>(std::move(fields));
}

// Table order on purpose unlike the record's.
const std::vector<const char*> MotorFields = {"Kd", "pwmMode", "pwmFreq", "absEncoder", "zIndex", "reverseEncoder",
                                              "PPR", "pidMode", "ctrlDirection", "Kp", "Ki", "sampleTime", "ffbFreq"};

TEST(FieldTableTest, ShowsInTableOrderAndReadsBackBitForBit) {
  TControls controls;
  const TFieldTable<TMotorConfig> table = MotorTable(controls, MotorFields);
  TMotorConfig motor;
  motor.pwmMode = 255;
  motor.pwmFreq = 65535;
  motor.absEncoder = true;
  motor.reverseEncoder = true;
  motor.PPR = std::numeric_limits<uint32_t>::max();
  motor.pidMode = 1;
  motor.Kp = 33.8068f;
  motor.Ki = std::numeric_limits<float>::denorm_min();
  motor.Kd = -std::numeric_limits<float>::max();
  motor.sampleTime = 1;
  motor.ffbFreq = 2500;

  table.Show(motor);

  EXPECT_EQ(controls.shown, std::vector<std::string>(MotorFields.begin(), MotorFields.end()));
  EXPECT_EQ(controls.values.at("PPR"), 4294967295.0);
  EXPECT_EQ(controls.values.at("Kp"), double(33.8068f));
  EXPECT_EQ(table.Read().Encode(), motor.Encode());
}

TEST(FieldTableTest, AValueItsFieldCantHoldIsRefused) {
  TControls controls;
  const TFieldTable<TMotorConfig> table = MotorTable(controls, MotorFields);
  table.Show(TMotorConfig{});
  for (const double bad : {-1.0, 4294967296.0, 1.5}) {
    controls.values["PPR"] = bad;
    EXPECT_THROW(table.Read(), std::range_error) << bad;
  }
}

TEST(FieldTableTest, ATableMustNameEveryFieldOnce) {
  struct TCase {
    const char* what;
    std::vector<const char*> names;
  };
  std::vector<const char*> missing(MotorFields.begin() + 1, MotorFields.end());
  std::vector<const char*> twice = MotorFields;
  twice.push_back("Kp");
  std::vector<const char*> misspelt = MotorFields;
  misspelt[0] = "kd";
  std::vector<const char*> extra = MotorFields;
  extra.push_back("Kf");
  for (const TCase& c : {TCase{"missing", missing}, TCase{"twice", twice}, TCase{"misspelt", misspelt},
                         TCase{"extra", extra}}) {
    TControls controls;
    EXPECT_THROW(MotorTable(controls, c.names), std::logic_error) << c.what;
  }
}

}  // namespace
}  // namespace brevak
