// Seeds of the mesh target: the tests' sample mesh (two drawable submeshes with weights and a
// skeleton link), a mesh of two sources, one with chunks the reader skips, one the reader
// refuses, and one cut short.
#include "FuzzSeeds.h"
#include "support/MeshFileWriter.h"

ZV_FUZZ_SEEDS(mesh_read) {
    const meshfile::Mesh sample = meshfile::sampleMesh();
    seeds.add("sample", meshfile::writeMesh(sample));

    meshfile::SubMesh sub;
    sub.vertexCount = 2;
    meshfile::Element position, normal;
    position.type = 2;
    normal.source = 1;
    normal.type = 2;
    normal.semantic = 4;
    sub.declarations.push_back({position, normal});
    for (uint16_t bind : {1, 0}) {
        meshfile::VertexBuffer vb;
        vb.bindIndex = bind;
        vb.vertexSize = 12;
        for (int i = 0; i < 6; ++i) meshfile::putF32(vb.data, float(i + 10 * bind));
        sub.buffers.push_back(vb);
    }
    sub.indices = {0, 1, 0};
    sub.weights = {{0, 2, 1.0f}, {1, 0, 0.25f}, {1, 1, 0.75f}};
    meshfile::Mesh two;
    two.submeshes.push_back(sub);
    seeds.add("two-sources", meshfile::writeMesh(two));

    meshfile::Mesh skipped = sample;
    skipped.beforeMesh = meshfile::chunk(0x2000, meshfile::Bytes(6, 1));
    skipped.submeshes[0].extra = meshfile::chunk(0x4010, meshfile::Bytes(3, 2));
    skipped.afterSubmeshes = meshfile::chunk(0x7000, meshfile::Bytes(4, 3));
    seeds.add("skipped-chunks", meshfile::writeMesh(skipped));

    meshfile::Mesh refused = sample;
    refused.submeshes[1].indices = {0, 1, 3};
    seeds.add("refused", meshfile::writeMesh(refused));

    meshfile::Bytes cut = meshfile::writeMesh(sample);
    cut.resize(cut.size() - 30);
    seeds.add("cut", cut);
}
