// matrix<float>, quaternion<float> and Frustrum against glm on the same data.
// Each benchmark works through a batch of inputs, as a scene update would, and
// reports items (matrices, points, slerps, tests) per second.
#include <Vorn/Core/Frustrum.h>
#include <Vorn/Core/Matrix.h>
#include <Vorn/Core/Quaternion.h>

#include <benchmark/benchmark.h>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Each timed pass handles this many items, so items per second are iterations * 1024.
constexpr int kBatch = 1024;

// Deterministic inputs shared by both sides.
struct Lcg {
    // A fixed seed gives both sides, and every run, the same inputs.
    uint32_t s = 12345;
    float next(float lo, float hi)
    {
        // Unsigned arithmetic wraps modulo 2^32 with no undefined behaviour.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1); for example, s >> 8 = 8388608
        // gives 0.5, the midpoint of lo and hi.
        return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f;
    }
};

// Every input comes from one generator, in the order the constructor draws values, so reordering
// these loops changes all the values that follow.
struct Data {
    std::vector<float> matrices;   // kBatch x 16
    std::vector<float> points;     // kBatch x 3
    std::vector<float> quats;      // kBatch x 4, unit length
    std::vector<float> spheres;    // kBatch x 4 (centre, radius)
    float planes[6][4];

    Data()
    {
        Lcg r;
        for (int i = 0; i < kBatch * 16; ++i)
            matrices.push_back(r.next(-2, 2));
        for (int i = 0; i < kBatch * 3; ++i)
            points.push_back(r.next(-50, 50));
        for (int i = 0; i < kBatch; ++i) {
            // n is the sum of squares; multiplying by 1 / sqrt(n) scales each quaternion to unit
            // length.
            float q[4], n = 0;
            for (float& c : q) {
                c = r.next(-1, 1);
                n += c * c;
            }
            n = 1.0f / std::sqrt(n);
            for (float c : q)
                quats.push_back(c * n);
        }
        // Each sphere is stored as x, y, z of the centre and then the radius, which the cube tests
        // read as a half-edge.
        for (int i = 0; i < kBatch; ++i) {
            spheres.push_back(r.next(-60, 60));
            spheres.push_back(r.next(-20, 20));
            spheres.push_back(r.next(-120, 10));
            spheres.push_back(r.next(0.5f, 4));
        }
        // The planes of a 60 degree view from (0, 2, 9) toward the origin,
        // normalised, unit normals pointing inside.
        const glm::mat4 k = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 200.0f) *
                            glm::lookAt(glm::vec3(0, 2, 9), glm::vec3(0), glm::vec3(0, 1, 0));
        // After the transpose, t[i] holds row i of k.
        const glm::mat4 t = glm::transpose(k); // rows of k as columns
        // Each plane is row 3 plus or minus row 0, 1 or 2 of the view-projection matrix, with the
        // order listed as written. A point with w = 1 lies inside when its dot product with all
        // six is positive or zero.
        const glm::vec4 rows[6] = {t[3] - t[0], t[3] + t[0], t[3] + t[1],
                                   t[3] - t[1], t[3] - t[2], t[3] + t[2]};
        for (int p = 0; p < 6; ++p) {
            // Dividing by the length of the xyz part makes each dot product a signed distance,
            // which the sphere tests compare with the radius.
            const float len = glm::length(glm::vec3(rows[p]));
            for (int i = 0; i < 4; ++i)
                planes[p][i] = rows[p][i] / len;
        }
    }
};

const Data& data()
{
    // Built on first use, the first time any benchmark's setup calls this, so it is not timed.
    static const Data d;
    return d;
}

// ---- matrix multiply: kBatch products of consecutive pairs ----

void VornMultiply(benchmark::State& state)
{
    const Data& d = data();
    std::vector<Vorn::matrix<float>> in;
    for (int i = 0; i < kBatch; ++i)
        in.emplace_back(const_cast<float*>(&d.matrices[16 * i]));
    std::vector<Vorn::matrix<float>> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            out[i] = in[i] * in[(i + 1) % kBatch];
        // Forces the stores to out on every pass, so the products are really computed each time.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The same products: row-vector A * B is column-vector B * A on the same floats.
void GlmMultiply(benchmark::State& state)
{
    const Data& d = data();
    std::vector<glm::mat4> in;
    for (int i = 0; i < kBatch; ++i)
        in.push_back(glm::make_mat4(&d.matrices[16 * i]));
    std::vector<glm::mat4> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            out[i] = in[(i + 1) % kBatch] * in[i];
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// ---- transformPoint: kBatch points through one matrix ----

void VornTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    // Only the first 16 floats are used, and the same matrix is used for every point.
    const Vorn::matrix<float> m(const_cast<float*>(d.matrices.data()));
    // A working copy: each pass transforms the previous pass's results in place, so the shared
    // data stays untouched.
    std::vector<float> p(d.points);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            m.transformPoint(&p[3 * i]);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(p.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void GlmTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    const glm::mat4 m = glm::make_mat4(d.matrices.data());
    std::vector<glm::vec3> p;
    for (int i = 0; i < kBatch; ++i)
        p.push_back(glm::make_vec3(&d.points[3 * i]));
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            p[i] = glm::vec3(m * glm::vec4(p[i], 1.0f));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(p.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// ---- Slerp: consecutive pairs at varying t, no shortest-path flip on either side ----

void VornSlerp(benchmark::State& state)
{
    const Data& d = data();
    std::vector<Vorn::quaternion<float>> q;
    for (int i = 0; i < kBatch; ++i)
        q.emplace_back(&d.quats[4 * i]);
    std::vector<Vorn::quaternion<float>> out(kBatch);
    for (auto _ : state) {
        // t cycles through 0, 1/64, ..., 63/64; for example, i = 32 gives 0.5. It never reaches 1.
        for (int i = 0; i < kBatch; ++i)
            out[i] = q[i].Slerp((i & 63) / 64.0f, q[(i + 1) % kBatch]);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// glm::mix is glm's slerp without the shortest-path correction.
void GlmSlerp(benchmark::State& state)
{
    const Data& d = data();
    std::vector<glm::quat> q;
    for (int i = 0; i < kBatch; ++i)
        q.emplace_back(d.quats[4 * i + 3], d.quats[4 * i], d.quats[4 * i + 1], d.quats[4 * i + 2]);
    std::vector<glm::quat> out(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            out[i] = glm::mix(q[i], q[(i + 1) % kBatch], (i & 63) / 64.0f);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// ---- Frustum tests: kBatch spheres (or cubes of half-edge r) against six planes ----

void setPlanes(Vorn::Frustrum& f)
{
    // Copies the normalised planes from the shared data, so both sides test against identical
    // planes.
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            f.planes[p][i] = data().planes[p][i];
}

void VornSphere(benchmark::State& state)
{
    const Data& d = data();
    Vorn::Frustrum f;
    setPlanes(f);
    // Declared outside the loop so the last pass's count survives for the counter; matching counts
    // show both sides reached the same answers.
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kBatch; ++i) {
            const float* s = &d.spheres[4 * i];
            inside += f.IsBoundingSphereInFrustum(s[0], s[1], s[2], s[3]);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void GlmSphere(benchmark::State& state)
{
    const Data& d = data();
    glm::vec4 planes[6];
    for (int p = 0; p < 6; ++p)
        planes[p] = glm::make_vec4(d.planes[p]);
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kBatch; ++i) {
            const glm::vec4 c(glm::make_vec3(&d.spheres[4 * i]), 1.0f);
            const float r = d.spheres[4 * i + 3];
            bool in = true;
            // A sphere is out as soon as its signed distance to any plane is at or below -r. With
            // r = 4, a distance of -5 is out and -3 is in.
            for (const glm::vec4& p : planes)
                if (glm::dot(p, c) <= -r) {
                    in = false;
                    break;
                }
            inside += in;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void VornCube(benchmark::State& state)
{
    const Data& d = data();
    Vorn::Frustrum f;
    setPlanes(f);
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kBatch; ++i) {
            const float* s = &d.spheres[4 * i];
            inside += f.IsBoundingCubeInFrustum(s[0], s[1], s[2], s[3]);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A cube is out when its eight corners are all behind one plane.
void GlmCube(benchmark::State& state)
{
    const Data& d = data();
    glm::vec4 planes[6];
    for (int p = 0; p < 6; ++p)
        planes[p] = glm::make_vec4(d.planes[p]);
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (int i = 0; i < kBatch; ++i) {
            const glm::vec3 c = glm::make_vec3(&d.spheres[4 * i]);
            const float h = d.spheres[4 * i + 3];
            bool in = true;
            for (const glm::vec4& p : planes) {
                bool any = false;
                // The bits of k pick the sign on each axis; k = 5 is +x, -y, +z. The loop stops at
                // the first corner in front of the plane.
                for (int k = 0; k < 8 && !any; ++k) {
                    const glm::vec4 corner(c.x + ((k & 1) ? h : -h), c.y + ((k & 2) ? h : -h),
                                           c.z + ((k & 4) ? h : -h), 1.0f);
                    // The comparison is strict, so a corner lying exactly on the plane counts as
                    // behind it.
                    any = glm::dot(p, corner) > 0.0f;
                }
                if (!any) {
                    in = false;
                    break;
                }
            }
            inside += in;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

// The ":vorn" and ":glm" suffixes pair each test with its counterpart in the report.
BENCHMARK(VornMultiply)->Name("math.multiply:vorn");
BENCHMARK(GlmMultiply)->Name("math.multiply:glm");
BENCHMARK(VornTransformPoint)->Name("math.transformPoint:vorn");
BENCHMARK(GlmTransformPoint)->Name("math.transformPoint:glm");
BENCHMARK(VornSlerp)->Name("math.slerp:vorn");
BENCHMARK(GlmSlerp)->Name("math.slerp:glm");
BENCHMARK(VornSphere)->Name("math.sphere:vorn");
BENCHMARK(GlmSphere)->Name("math.sphere:glm");
BENCHMARK(VornCube)->Name("math.cube:vorn");
BENCHMARK(GlmCube)->Name("math.cube:glm");

BENCHMARK_MAIN();
