#pragma once

#include "core/state/provider.h"

// A cell holding a value that code replaces with set(). Its initial value
// comes from a value or from `T initial(Ref &)`; invalidation restores it.
template<class T>
class SettableProvider : public Provider<T>
{
public:
    using Provider<T>::Provider;
};

namespace cell_detail {

template<class T>
class SettableNode final : public ValueNode<T>
{
public:
    SettableNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity,
                 std::function<T(Ref &)> initial)
        : ValueNode<T>(scope, std::move(identity)), m_initial(std::move(initial))
    {
    }

    void set(T value) { this->publish(std::move(value)); }

protected:
    void build(const std::shared_ptr<Computation> &run, bool) override
    {
        Ref ref(run);
        try {
            this->publish(m_initial(ref));
        } catch (...) {
            this->publishError(std::current_exception());
        }
    }

private:
    std::function<T(Ref &)> m_initial;
};

template<class T>
using SettableDefinition = NodeDefinition<SettableNode<T>, std::function<T(Ref &)>>;

} // namespace cell_detail

// settableProvider<int>(0) or settableProvider<int>([](Ref &ref) { ... }).
template<class T, class I>
SettableProvider<T> settableProvider(I initial, CellOptions options = {})
{
    std::function<T(Ref &)> make;
    if constexpr (std::is_invocable_v<I &, Ref &>)
        make = std::move(initial);
    else
        make = [value = T(std::move(initial))](Ref &) { return value; };
    return SettableProvider<T>(
        std::make_shared<cell_detail::SettableDefinition<T>>(options, std::move(make)));
}

#include "core/state/scope.h"
