// Writes the seed corpus of the model-file target: a tetrahedron with named
// frames as MD2 and as MD3 (compact and float), each behind its selector byte.
#include <filesystem>
#include <fstream>

#include "fixtures/model_builder.h"
#include "seed_main.h"

namespace
{

void Write(const std::filesystem::path &path, uint8_t selector, const yrvo::fixtures::Bytes &bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.put(static_cast<char>(selector));
	out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	const ModelMesh mesh = Tetrahedron({"SPR2_STIN+i3", "SUPERSTIN", "walk+i01"});
	Write(folder / "tetra_md2", 0, Md2File(mesh));
	Write(folder / "tetra_md3", 1, Md3File({mesh, mesh}));
	Write(folder / "tetra_md3s", 2, Md3File({Tetrahedron({"one"}), Tetrahedron({"one"})}));
}

} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}
