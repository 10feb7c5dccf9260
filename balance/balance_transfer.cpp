#include "balance/balance_transfer.h"

#include <cmath>

namespace {

// Negative and NaN variances, which rounding or a foreign record could give,
// count as no spread at all.
double NonNegativeVariance(double sq_dev, double total_weight) {
    const double variance = sq_dev / total_weight;
    return variance > 0.0 ? variance : 0.0;
}

}  // namespace

BalanceTransfer BuildBalanceTransfer(const ChannelStats& source, const ChannelStats& reference) {
    BalanceTransfer transfer{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};
    if (source.total_weight <= 0.0 || reference.total_weight <= 0.0) return transfer;

    for (int c = 0; c < 3; ++c) {
        transfer.source_mean[c] = source.mean[c];
        transfer.reference_mean[c] = reference.mean[c];
        const double source_variance = NonNegativeVariance(source.sq_dev[c], source.total_weight);
        if (source_variance > kFlatChannelVariance) {
            const double reference_variance = NonNegativeVariance(reference.sq_dev[c], reference.total_weight);
            // One root of the quotient, not a quotient of two roots. A NaN
            // quotient fails the comparison and also gets the limit.
            const double ratio = std::sqrt(reference_variance / source_variance);
            transfer.gain[c] = ratio < kMaxBalanceGain ? ratio : kMaxBalanceGain;
        }
    }
    return transfer;
}
