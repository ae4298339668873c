// An offer row: its picture download, labels and the take.
#include "rewards/button_offer_system.h"

#include <cctype>

#include "engine/automation_id.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/web.h"
#include "engine/weak.h"
#include "rewards/offer_system.h"
#include "rewards/playfab_auth.h"

namespace {

// The scheme compared without letter case, as URLs have it.
bool IsHttpsLink(const std::string& link) {
    size_t colon = link.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = link.substr(0, colon);
    for (char& c : scheme) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes, hence the cast to unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "https" && link.size() > colon + 3;
}

}  // namespace

void ButtonOfferSystem::Start() {
    if (button) {
        // OpenLink destroys the row's object, so the listener checks through a weak handle that
        // the row is still live.
        Engine::Weak<ButtonOfferSystem> weak(this);
        button->AddClickListener([weak] {
            if (ButtonOfferSystem* live = weak.Live()) {
                live->OpenLink();
            }
        });
    }
}

void ButtonOfferSystem::setup(const struct offer& taken) {
    // The row keeps its own copy because the picture's answer and OpenLink read the offer long
    // after this call has returned.
    offer = taken;
    LoadPicture();
    if (Name) {
        Name->text = offer._name;
    }
    if (dimonds) {
        dimonds->text = std::to_string(offer.dimonds);
    }
}

void ButtonOfferSystem::TagParts(const std::string& base) {
    if (img) {
        Engine::SetAutomationId(*img->GetGameObject(), base + "/img");
    }
    if (Name) {
        Engine::SetAutomationId(*Name->GetGameObject(), base + "/Name");
    }
    if (dimonds) {
        Engine::SetAutomationId(*dimonds->GetGameObject(), base + "/dimonds");
    }
}

void ButtonOfferSystem::LoadPicture() {
    Engine::Web* web = GetServices().web;
    // Without a web service or a picture address the template stays, and no warning is logged.
    if (!web || offer.url.empty()) {
        return;
    }
    Engine::WebRequest request;
    request.url = offer.url;
    imageGuard.Resolve(img);
    web->Send(std::move(request), this, [this](const Engine::WebResponse& response) {
        if (!response.Succeeded()) {
            KeepTemplatePicture(response.Answered() ? "HTTP " + std::to_string(response.status)
                                                    : "no answer (" + response.error + ")");
            return;
        }
        Engine::PictureDecoder* decoder = GetServices().pictures;
        if (!decoder) {
            KeepTemplatePicture("no picture decoder in this build");
            return;
        }
        std::string why;
        std::optional<Engine::Picture> picture = decoder->Decode(response.body, kPictureLimits, &why);
        if (!picture) {
            KeepTemplatePicture(why);
            return;
        }
        // The image is looked up again when the answer arrives, since it may have gone during the
        // download. In that case the picture is dropped and `pictureLoaded` stays false.
        if (Engine::Image* image = imageGuard.Resolve(img)) {
            image->picture = std::make_shared<const Engine::Picture>(std::move(*picture));
            // The image's colour is reset along with the picture, so a tint meant for the template
            // does not carry over to the download.
            image->color = Engine::Color::White();
            pictureLoaded = true;
        }
    });
}

void ButtonOfferSystem::KeepTemplatePicture(const std::string& why) {
    Engine::Log::Warning("[ButtonOfferSystem] the picture of \"" + offer.id +
                         "\" keeps its template: " + why);
}

void ButtonOfferSystem::OpenLink() {
    if (auto* wall = GetScene()->FindObjectOfType<OfferSystem>()) {
        wall->Senddata(offer.id);
    }
    if (IsHttpsLink(offer.link)) {
        if (Engine::Device* device = GetServices().device) {
            device->OpenUrl(offer.link);
        }
    } else {
        Engine::Log::Warning("[ButtonOfferSystem] the link of \"" + offer.id +
                             "\" is not https; it is not opened");
    }
    if (PlayfabAuth* wallet = PlayfabAuth::playfab) {
        wallet->AddDimond(offer.dimonds, "offer:" + offer.id);
    }
    // Comes last because the steps above read `offer`, which belongs to the object being removed.
    Engine::Scene::Destroy(GetGameObject());
}
