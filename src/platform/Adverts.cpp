/*
 * Simulates interstitial adverts on the clock that LocalAdService::update sets: load() fixes a
 * ready time, show() uses the advert up and marks the service as showing, and closeShown() ends
 * that.
 */
#include "platform/Adverts.h"

namespace platform {

class LocalInterstitial : public InterstitialAd {
  public:
    LocalInterstitial(LocalAdService& service, std::string unitId)
        : service_(service), unitId_(std::move(unitId)) {}
    void load() override {
        if (!unitId_.empty()) {
            requested_ = true;
            readyAt_ = service_.now_ + service_.loadDelay_;
        }
    }
    bool isLoaded() const override { return requested_ && service_.now_ >= readyAt_; }
    void show() override {
        if (!isLoaded()) {
            return;
        }
        requested_ = false;
        service_.showing_ = true;
        service_.shownAt_ = service_.now_;
        ++service_.shownCount_;
    }

  private:
    // Held by reference, so the service must outlive the adverts it creates.
    LocalAdService& service_;
    std::string unitId_;
    bool requested_ = false;
    double readyAt_ = 0.0;
};

void LocalAdService::closeShown() {
    // An advert shown at 10.0 ignores a close at 10.3 and accepts one at 10.5.
    if (now_ - shownAt_ >= kCloseGuard) {
        showing_ = false;
    }
}

std::unique_ptr<InterstitialAd> LocalAdService::create(const std::string& unitId) {
    return std::make_unique<LocalInterstitial>(*this, unitId);
}

} // namespace platform
