// zephurra-artgen: paints every texture the manifest lists into a folder of PNGs.
//
//   zephurra-artgen <manifest.json> <out dir>
//
// The manifest is the one list of textures (name, width, height); a name no painter knows is
// an error, so a texture cannot be listed without art. Deterministic: the same manifest gives
// the same files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Painters.h"

namespace art {

int TrailingNumber(const std::string& name) {
    std::size_t end = name.size();
    std::size_t start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    return start == end ? -1 : std::stoi(name.substr(start));
}

}  // namespace art

namespace {

struct Job {
    std::string name;
    int width = 0;
    int height = 0;
};

std::unique_ptr<art::Canvas> Paint(const Job& job) {
    for (auto painter : {art::PaintCat, art::PaintItem, art::PaintInterface, art::PaintWorld}) {
        if (auto canvas = painter(job.name, job.width, job.height))
            return canvas;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zephurra-artgen <manifest.json> <out dir>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("textures")) {
        std::cerr << argv[1] << ": not a texture manifest\n";
        return 1;
    }
    std::vector<Job> jobs;
    for (const auto& entry : manifest["textures"])
        jobs.push_back({entry.at("name"), entry.at("width"), entry.at("height")});

    const std::filesystem::path out = argv[2];
    std::vector<std::string> failures(jobs.size());
    // Painting is per pixel and independent per texture: share it over the cores.
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t i = w; i < jobs.size(); i += workers) {
                const Job& job = jobs[i];
                auto canvas = Paint(job);
                if (canvas == nullptr) {
                    failures[i] = job.name + ": no painter knows this texture";
                    continue;
                }
                const auto file = out / (job.name + ".png");
                std::error_code code;
                std::filesystem::create_directories(file.parent_path(), code);
                if (!canvas->WritePng(file.string()))
                    failures[i] = file.string() + ": can't be written";
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    int failed = 0;
    for (const auto& failure : failures) {
        if (!failure.empty()) {
            std::cerr << "zephurra-artgen: " << failure << "\n";
            ++failed;
        }
    }
    if (failed > 0)
        return 1;
    // The stamp the build waits for.
    std::ofstream(out / "textures.stamp") << jobs.size() << " textures\n";
    return 0;
}
