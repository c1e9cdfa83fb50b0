// A radix-2 complex transform whose twiddles are the true e^(-2 pi i k/n),
// for sums that must hold to the last bits (the slip file's transform keeps
// its own routine, whose angles are built on a rounded pi).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace exp_slipv {

// The forward transform of length n (a power of two, at least 2):
// A[j] = sum_k a[k] e^(-2 pi i j k/n).  The twiddles are formed once, each
// from its own angle, so that their error does not grow with n.
class TrueFft {
public:
    explicit TrueFft(std::size_t n);
    std::size_t size() const { return n_; }
    // In place: a[0 .. n-1] replaced by its transform.
    void forward(std::complex<double>* a) const;

private:
    std::size_t n_;
    std::vector<std::complex<double>> twiddles_;  // e^(-2 pi i k/n), k < n/2
};

}  // namespace exp_slipv
