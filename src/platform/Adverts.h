#pragma once
#include <memory>
#include <string>

namespace platform {

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void load() = 0; // with a default request
    virtual bool isLoaded() const = 0;
    virtual void show() = 0; // a shown advert is no longer loaded
};

class AdService {
  public:
    virtual ~AdService() = default;
    virtual std::unique_ptr<InterstitialAd> create(const std::string& unitId) = 0;
    // Called once per frame with unscaled time (adverts load while the game is paused).
    virtual void update(double unscaledTime) = 0;
    // True while a shown advert covers the screen.
    virtual bool isShowing() const = 0;
    virtual void closeShown() = 0;
};

// Stands in for a network advert service: an advert reports loaded `loadDelay`
// seconds after its load request; an empty unit identifier never loads.
class LocalAdService : public AdService {
  public:
    explicit LocalAdService(double loadDelay = 1.0) : loadDelay_(loadDelay) {}
    std::unique_ptr<InterstitialAd> create(const std::string& unitId) override;
    void update(double unscaledTime) override { now_ = unscaledTime; }
    bool isShowing() const override { return showing_; }
    void closeShown() override { showing_ = false; }
    int shownCount() const { return shownCount_; }

  private:
    friend class LocalInterstitial;
    double loadDelay_;
    double now_ = 0.0;
    bool showing_ = false;
    int shownCount_ = 0;
};

} // namespace platform
