#pragma once
// One table per configuration record: each of its fields with the control that shows it and the
// conversion both ways. Showing a reply and writing the controls back both walk the same table,
// so the two directions can't disagree about which control holds a field or how it is scaled.
//
// A field's wire value travels through the table as a double, which holds every value of the
// record fields exactly (integers up to 32 bits, single floats, flags).

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevak {

// What a control lets a field hold, in the units the window shows: the check a value from
// outside the program (a profile file) passes before it reaches the control.
struct TFieldDomain {
  enum class TKind { Number, WholeNumber, Flag, Code };
  TKind kind = TKind::Number;
  double minimum = 0;  // Number and WholeNumber
  double maximum = 0;
  std::vector<double> codes;  // Code: the codes the control lists, in its order
};

// How one control shows a field's wire value and gives it back. `read` raises when the control
// holds nothing that can be written (text that is no number, say).
struct TFieldBinding {
  TFieldBinding(std::function<void(double wire)> show, std::function<double()> read,
                std::function<TFieldDomain()> domain, double wirePerShown = 1)
      : show(std::move(show)), read(std::move(read)), domain(std::move(domain)), wirePerShown(wirePerShown) {}

  std::function<void(double wire)> show;
  std::function<double()> read;
  // The control's domain as it stands now (a filter's range follows the force-feedback
  // frequency).
  std::function<TFieldDomain()> domain;
  // The wire value of one unit the window shows: a gain shows 0..100 and travels times 100.
  double wirePerShown;
  // How the window names the field, with the unit its value shows in (UTF-8); asked for only when
  // a field is named to the user. Empty: the field has no name of its own.
  std::function<std::string()> caption;
  // Has the control call its argument whenever the user changes it (a key, the mouse, typing),
  // never when the program sets it. Empty: the control doesn't tell.
  std::function<void(std::function<void()> changed)> watchUser;
};

template <class R>
class TFieldTable {
 public:
  struct TField {
    std::string_view name;  // as the record's field list names it
    TFieldBinding binding;
  };

  // The table must name every field of the record exactly once; anything else is a mistake in
  // the program and raises std::logic_error.
  TFieldTable(std::initializer_list<TField> fields) : TFieldTable(std::vector<TField>(fields)) {}
  explicit TFieldTable(std::vector<TField> fields) : FFields(std::move(fields)) {
    size_t recordFields = 0;
    R record{};
    record.VisitFields([&]<class V>(std::string_view name, V value) {
      ++recordFields;
      size_t bound = 0;
      for (const TField& field : FFields) bound += field.name == name ? 1 : 0;
      if (bound != 1) throw std::logic_error("field " + std::string(name) + " is bound " + std::to_string(bound) + " times");
      return value;
    });
    if (recordFields != FFields.size()) throw std::logic_error("a bound field is not in the record");
  }

  const std::vector<TField>& Fields() const { return FFields; }

  // `changed` is called with the field's name whenever the user changes one of the table's controls.
  void WatchUser(const std::function<void(std::string_view field)>& changed) const {
    for (const TField& field : FFields)
      if (field.binding.watchUser) field.binding.watchUser([changed, name = field.name] { changed(name); });
  }

  // Sets the controls from a record, in table order, but for the fields `keep` names: their
  // controls hold a value the user set.
  void Show(R record, const std::function<bool(std::string_view)>& keep = {}) const {
    std::vector<double> wire(FFields.size());
    record.VisitFields([&]<class V>(std::string_view name, V value) {
      wire[IndexOf(name)] = static_cast<double>(value);
      return value;
    });
    for (size_t i = 0; i < FFields.size(); ++i)
      if (!keep || !keep(FFields[i].name)) FFields[i].binding.show(wire[i]);
  }

  // Reads the controls in table order into a zero-filled record. Whatever a binding raises ends
  // the read: no half-read record comes out.
  R Read() const {
    std::vector<double> wire;
    wire.reserve(FFields.size());
    for (const TField& field : FFields) wire.push_back(field.binding.read());
    R record{};
    record.VisitFields([&]<class V>(std::string_view name, V) { return ToWire<V>(name, wire[IndexOf(name)]); });
    return record;
  }

 private:
  size_t IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FFields.size(); ++i)
      if (FFields[i].name == name) return i;
    throw std::logic_error("field " + std::string(name) + " is not bound");
  }

  // A flag is anything but zero; a float the nearest single; an integer must fit its field.
  template <class V>
  static V ToWire(std::string_view name, double value) {
    if constexpr (std::is_same_v<V, bool>) {
      return value != 0;
    } else if constexpr (std::is_floating_point_v<V>) {
      return static_cast<V>(value);
    } else {
      if (!(value >= double(std::numeric_limits<V>::min()) && value <= double(std::numeric_limits<V>::max())) ||
          std::trunc(value) != value)
        throw std::range_error("field " + std::string(name) + " can't hold " + std::to_string(value));
      return static_cast<V>(value);
    }
  }

  std::vector<TField> FFields;
};

}  // namespace brevak
