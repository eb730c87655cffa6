#pragma once

#include "helper/model/language_model.hpp"
#include "helper/protocol.hpp"

namespace keldora::helper::model {

/// Has the model sort a mail, of whose body it sees `most` characters, and asks further for as long as
/// it may be a trial. Only a failure to sort is an error: later ones leave their part of the reading open.
[[nodiscard]] Result<TrialExtraction> judge(const LanguageModel& model, const Request::Email& email, std::size_t most);

} // namespace keldora::helper::model
