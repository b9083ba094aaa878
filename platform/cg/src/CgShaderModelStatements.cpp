// The shader-model writer's statements: branches become selects, loops unroll, discard keeps its conditions.
#include "CgShaderModelWriter.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <d3d9types.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vorn { namespace cg {

using Value = ShaderArithmetic::Value;

namespace {

const int kMaxUnrolledIterations = 4096;

}  // namespace

Value ShaderModelWriter::predicate() {
    Value p = konst(1, 1);
    for (const auto& c : conditions_) {
        Value v = {c.first};
        p = mul(p, c.second ? notOf(v) : v);
    }
    return p;
}

// Kills the pixel where any component of v is negative, under the enclosing conditions.
void ShaderModelWriter::kill(const Value& v) {
    if (profile_.vertex) {
        error(here_, std::string(profile_.name) + ": discard and clip are only available in fragment programs");
        return;
    }
    Value p = predicate();
    // where the conditions are false the value becomes 0, which does not kill
    Value x = v;
    if (!(allConst(p) && p[0].value == 1)) x = select(p, v, konst(0, 1));
    bool never = allConst(x);
    for (const Comp& c : x) never = never && c.value >= 0;
    if (never) return;
    int n = profile_.pixel1() ? 3 : 4;
    Value full = broadcast(x, n);
    while (static_cast<int>(full.size()) < n) full.push_back(full.back());
    int t = code_.newTemp();
    DstOperand d;
    d.type = kVirtualTemp;
    d.index = t;
    emit(D3DSIO_MOV, d, {operand(full, 4)});
    Instruction in;
    in.opcode = D3DSIO_TEXKILL;
    in.dst.type = kVirtualTemp;
    in.dst.index = t;
    in.dst.mask = profile_.pixel1() ? 0x7 : 0xF;
    code_.instructions().push_back(in);
}

// ---- statements ----

VarDecl* ShaderModelWriter::pseudo(const char* name) {
    pseudo_.push_back(std::make_unique<VarDecl>());
    pseudo_.back()->name = name;
    return pseudo_.back().get();
}

Value& ShaderModelWriter::varValue(VarDecl* v) {
    auto it = env_.find(v);
    if (it == env_.end()) it = env_.emplace(v, konst(0, flatSize(v->type))).first;
    return it->second;
}

void ShaderModelWriter::branch(const Comp& cond, const std::function<void()>& whenTrue,
                               const std::function<void()>& whenFalse) {
    if (cond.kind == Comp::Const) {
        if (cond.value != 0) whenTrue();
        else whenFalse();
        return;
    }
    std::map<const VarDecl*, Value> saved = env_;
    conditions_.push_back({cond, false});
    whenTrue();
    conditions_.pop_back();
    std::map<const VarDecl*, Value> onTrue = std::move(env_);
    env_ = saved;
    conditions_.push_back({cond, true});
    whenFalse();
    conditions_.pop_back();
    for (auto& [var, value] : saved) {
        auto t = onTrue.find(var);
        auto f = env_.find(var);
        if (t == onTrue.end() || f == env_.end()) continue;
        if (t->second == f->second) continue;
        f->second = select({cond}, t->second, f->second);
    }
    for (auto it = env_.begin(); it != env_.end();)
        it = saved.count(it->first) ? std::next(it) : env_.erase(it);
}

// What stops the rest of a block: a return of this function, a break or continue of its loop.
bool ShaderModelWriter::stopCondition(Comp& stop) {
    std::vector<Comp> flags;
    if (!frames_.empty()) flags.push_back(varValue(frames_.back().returned)[0]);
    if (!loops_.empty() && loops_.back().frame == frames_.size()) {
        flags.push_back(varValue(loops_.back().broke)[0]);
        flags.push_back(varValue(loops_.back().continued)[0]);
    }
    Value any = konst(0, 1);
    for (const Comp& f : flags) {
        if (f.kind == Comp::Const && f.value != 0) {
            stop = konst(1);
            return true;
        }
        if (f.kind != Comp::Const) any = allConst(any) ? Value{f} : vmax(any, {f});
    }
    stop = any[0];
    return stop.kind != Comp::Const;
}

void ShaderModelWriter::runStmts(const std::vector<std::unique_ptr<Stmt>>& list, size_t from) {
    for (size_t i = from; i < list.size() && !stopped_; ++i) {
        exec(*list[i]);
        Comp stop;
        bool dynamic = stopCondition(stop);
        if (!dynamic && stop.value != 0) return;
        if (!dynamic) continue;
        branch(stop, [] {}, [&] {
            if (!frames_.empty()) varValue(frames_.back().returned) = konst(0, 1);
            if (!loops_.empty() && loops_.back().frame == frames_.size()) {
                varValue(loops_.back().broke) = konst(0, 1);
                varValue(loops_.back().continued) = konst(0, 1);
            }
            runStmts(list, i + 1);
        });
        return;
    }
}

void ShaderModelWriter::loop(const Stmt& s) {
    if (s.kind == Stmt::For && s.init) exec(*s.init);
    Loop l{pseudo("broke"), pseudo("continued"), frames_.size()};
    loops_.push_back(l);
    varValue(l.broke) = konst(0, 1);
    varValue(l.continued) = konst(0, 1);
    bool first = true;
    for (int iteration = 0;; ++iteration) {
        if (stopped_) break;
        if (iteration >= kMaxUnrolledIterations || budget_ > 64L * profile_.maxArith + 4096) {
            error(s.loc, std::string(profile_.name) + ": the loop runs too many times to unroll");
            break;
        }
        bool checkFirst = s.kind != Stmt::Do || !first;
        first = false;
        if (checkFirst && s.expr) {
            here_ = s.expr->loc;
            Value c = eval(*s.expr);
            if (c.empty() || c[0].kind != Comp::Const) {
                error(s.expr->loc, std::string(profile_.name) +
                                       ": the loop's condition is not known at compile time, so the loop cannot be unrolled");
                break;
            }
            if (c[0].value == 0) break;
        }
        Value stopV = {varValue(l.broke)[0]};
        if (!frames_.empty()) stopV = vmax(stopV, {varValue(frames_.back().returned)[0]});
        Comp stop = stopV[0];
        if (stop.kind == Comp::Const && stop.value != 0) break;
        varValue(l.continued) = konst(0, 1);
        branch(stop, [] {}, [&] { exec(*s.then); });
        varValue(l.continued) = konst(0, 1);
        if (s.kind == Stmt::For && s.step) eval(*s.step);
        if (s.kind == Stmt::Do && s.expr) {
            Value c = eval(*s.expr);
            if (c.empty() || c[0].kind != Comp::Const) {
                error(s.expr->loc, std::string(profile_.name) +
                                       ": the loop's condition is not known at compile time, so the loop cannot be unrolled");
                break;
            }
            if (c[0].value == 0) break;
            first = true;  // the condition was just tested
        }
    }
    loops_.pop_back();
}

void ShaderModelWriter::exec(const Stmt& s) {
    if (stopped_) return;
    here_ = s.loc;
    switch (s.kind) {
    case Stmt::Block:
        runStmts(s.stmts, 0);
        break;
    case Stmt::Decl:
        for (const VarPtr& v : s.decls) {
            Value init = v->init ? eval(*v->init) : konst(0, flatSize(v->type));
            init = broadcast(init, flatSize(v->type));
            env_[v.get()] = init;
        }
        break;
    case Stmt::ExprS:
        if (s.expr) eval(*s.expr);
        break;
    case Stmt::If: {
        Value c = eval(*s.expr);
        Comp cond = c.empty() ? konst(0) : c[0];
        branch(cond, [&] { exec(*s.then); }, [&] {
            if (s.otherwise) exec(*s.otherwise);
        });
        break;
    }
    case Stmt::For:
    case Stmt::While:
    case Stmt::Do:
        loop(s);
        break;
    case Stmt::Break:
        if (!loops_.empty()) varValue(loops_.back().broke) = konst(1, 1);
        break;
    case Stmt::Continue:
        if (!loops_.empty()) varValue(loops_.back().continued) = konst(1, 1);
        break;
    case Stmt::Return:
        if (!frames_.empty()) {
            if (s.expr) {
                Value v = eval(*s.expr);
                VarDecl* rv = frames_.back().value;
                varValue(rv) = broadcast(v, flatSize(rv->type));
            }
            varValue(frames_.back().returned) = konst(1, 1);
        }
        break;
    case Stmt::Discard:
        kill(konst(-1, 1));
        break;
    case Stmt::Empty:
        break;
    }
}

}}  // namespace vorn::cg
