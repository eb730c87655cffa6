#pragma once

/// The three things that the model is asked about a mail. A small model does better with one at a time.

#include "helper/model/language_model.hpp"

namespace keldora::helper::questions {

/// What the mail is: `kind`.
[[nodiscard]] Question sorting();
/// Whether the reader already has what it is about: `stands`, after the `words` that show it.
[[nodiscard]] Question standing();
/// What follows the free time: `firstCharge`, `price`, `currency` and `period`.
[[nodiscard]] Question facts();

} // namespace keldora::helper::questions
