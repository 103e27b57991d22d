/*
 * Makes no resampler: each request fails with an error naming the only rate taken.
 */
#include "Resampler.h"

#include "FrontEnd.h"

namespace orbilog::modem::detail {

std::unique_ptr<Resampler> MakeResampler(double, double, int, std::string& error) {
    error = "this build takes samples at " + std::to_string(static_cast<int>(WorkingRate)) + " Hz only";
    return nullptr;
}

}  // namespace orbilog::modem::detail
