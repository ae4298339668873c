// One partner offer of the "Tasks" catalogue, as the offer wall shows it.
#pragma once

#include <string>
#include <utility>

struct offer {
    offer() = default;
    offer(std::string ID, std::string Name, std::string Url, std::string Link, int Dimonds)
        : id(std::move(ID)),
          _name(std::move(Name)),
          url(std::move(Url)),
          link(std::move(Link)),
          dimonds(Dimonds) {}

    // ItemId.
    std::string id;
    // DisplayName.
    std::string _name;
    // ItemImageUrl: the picture.
    std::string url;
    // Description: the link opened when the offer is taken.
    std::string link;
    // The "LC" price: the reward.
    int dimonds = 0;
};
